/*
 * Chooses and draws one icon, either the Drive outline or a named symbol, centred in a square box
 * derived from the nominal size. The static paint() does all the drawing, so other painting code
 * can use it without a widget; paintEvent() only passes it the stored icon, the widget's centre
 * and its text colour.
 */
#include "TolvaneKit/components/composer/ComposerPlusIconView.h"

#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/models/composer/ComposerPlusIconMetrics.h"

#include <QtGui/QPainter>

#include <cmath>

namespace tolvane {

ComposerPlusIcon ComposerPlusIcon::forConnector(const std::optional<QString>& serviceKey, const QString& symbolName)
{
    // An absent key compares unequal to the text, so it falls through to the symbol. The match is
    // case-sensitive.
    if (serviceKey == QStringLiteral("drive")) return drive();
    return system(symbolName);
}

QPainterPath DriveMark::path(const QRectF& rect)
{
    QPainterPath path;
    for (const QList<QPointF>& band : ComposerPlusIconMetrics::driveBandsIn(rect)) {
        // Each band needs at least one point, since first() has no answer for an empty list.
        path.moveTo(band.first());
        for (qsizetype i = 1; i < band.size(); ++i) path.lineTo(band.at(i));
        path.closeSubpath();
    }
    return path;
}

ComposerPlusIconView::ComposerPlusIconView(ComposerPlusIcon icon, double size, QWidget* parent)
    : QWidget(parent)
    , m_icon(std::move(icon))
    , m_size(size)
{
    // Rounded up so that a fractional box is not cut off: 19.2 gives a side of 20.
    const int side = int(std::ceil(ComposerPlusIconMetrics::box(size)));
    setFixedSize(side, side);
    // Clicks pass through to the widget beneath, such as a button that holds the icon.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ComposerPlusIconView::paint(QPainter& painter, const ComposerPlusIcon& icon, double size, const QPointF& center,
                                 const QColor& color)
{
    const double box = ComposerPlusIconMetrics::box(size);
    const QRectF boxRect(center.x() - box / 2, center.y() - box / 2, box, box);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (icon.isDrive()) {
        QPen pen(color, ComposerPlusIconMetrics::strokeWidth(box), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Reads `*icon.symbol` only after isDrive() has ruled out an empty optional.
        painter.drawPath(DriveMark::path(boxRect));
    } else if (SymbolIcon::hasSymbol(*icon.symbol)) {
        // A symbol is drawn at its nominal size, centred in the box.
        const QRectF glyph(center.x() - size / 2, center.y() - size / 2, size, size);
        SymbolIcon::paint(painter, glyph, *icon.symbol, color);
    } // an unknown symbol leaves the box empty
    painter.restore();
}

void ComposerPlusIconView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // QRectF gives the true middle, 10 for a side of 20, where the integer QRect::center() would
    // give 9.
    paint(p, m_icon, m_size, QRectF(rect()).center(), palette().color(QPalette::WindowText));
}

} // namespace tolvane
