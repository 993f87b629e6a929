/*
 * Draws a capsule label, either as a widget of its own or, through the static functions, inside
 * another painter; both ways share one measurement.
 */
#include "TolvaneKit/views/sidepanel/RailStatePill.h"

#include "TolvaneKit/components/DesignFont.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace tolvane {

RailStatePill::RailStatePill(QString text, DynamicColor tint, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_tint(tint)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_text);
}

void RailStatePill::setState(const QString& text, const DynamicColor& tint)
{
    // Equal state is left alone, which spares a relayout and a repaint.
    if (text == m_text && tint == m_tint) return;
    m_text = text;
    m_tint = tint;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QFont RailStatePill::font()
{
    return DesignFont::system(11.5, QFont::Medium);
}

QSize RailStatePill::size(const QString& text)
{
    const QFontMetricsF metrics(font());
    // Rounded up so the text is never clipped: an advance of 40.2 gives 58.2, hence 59.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text) + 18)), int(std::ceil(metrics.height() + 6)));
}

QSize RailStatePill::sizeHint() const
{
    return size(m_text);
}

void RailStatePill::paint(QPainter& painter, const QPointF& origin, const QString& text, const QColor& tint)
{
    const QSizeF s = size(text);
    const QRectF rect(origin, s);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = tint;
    // Scales the tint's own alpha, so a tint at 0.5 gets an outline at 0.3.
    outline.setAlphaF(outline.alphaF() * 0.6f);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1 wide pen is centred on its path; the half-unit inset keeps the stroke inside `rect`.
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    painter.setPen(tint);
    painter.setFont(font());
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

void RailStatePill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), m_text, m_tint.resolve(this));
}

} // namespace tolvane
