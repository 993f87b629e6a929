/*
 * Builds a horizontal row of an optional logo, a painted title block and an optional trailing
 * widget. The title block measures and paints with the same two fonts, so its size hints and its
 * drawing agree and must be changed together. Colours are resolved at paint time, so a repaint is
 * enough to follow an appearance change.
 */
#include "TolvaneKit/components/RailBrandHeader.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtWidgets/QHBoxLayout>

#include <cmath>

namespace tolvane {

namespace {

QFont productFont()
{
    QFont font = DesignFont::headline();
    font.setWeight(QFont::DemiBold);
    return font;
}

/// The product word over the subtitle, drawn as one element.
class BrandTitleBlock final : public QWidget {
public:
    BrandTitleBlock(const QString& subtitle, QWidget* parent)
        : QWidget(parent)
        , m_subtitle(subtitle)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The accessible name carries the full subtitle, also when the painted one is cut.
        setAccessibleName(RailBrandHeader::tr("Tolvane, %1").arg(subtitle));
        connect(Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF product(productFont());
        const QFontMetricsF caption(DesignFont::caption2());
        return {int(std::ceil(std::max(product.horizontalAdvance(RailBrandHeader::tr("Tolvane")),
                    caption.horizontalAdvance(m_subtitle)))),
            int(std::ceil(product.height() + 1 + caption.height()))};
    }
    // Only the product word sets the minimum width; a long subtitle gives way and is elided in
    // paintEvent instead of widening the rail.
    QSize minimumSizeHint() const override
    {
        const QFontMetricsF product(productFont());
        return {int(std::ceil(product.horizontalAdvance(RailBrandHeader::tr("Tolvane")))), sizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QFont product = productFont();
        const QFont caption = DesignFont::caption2();
        const QFontMetricsF productMetrics(product);
        const QFontMetricsF captionMetrics(caption);
        painter.setFont(product);
        painter.setPen(SystemColors::primary.resolve(this));
        painter.drawText(QPointF(0, productMetrics.ascent()), RailBrandHeader::tr("Tolvane"));
        painter.setFont(caption);
        painter.setPen(SystemColors::secondary.resolve(this));
        const QString line = captionMetrics.elidedText(m_subtitle, Qt::ElideRight, width());
        // drawText takes a baseline, hence the ascent. With a product height of 20 and a caption
        // ascent of 10 the baseline is at 31; the 1 is the gap that sizeHint also counts.
        painter.drawText(QPointF(0, productMetrics.height() + 1 + captionMetrics.ascent()), line);
    }

private:
    QString m_subtitle;
};

} // namespace

// Logo and trailing may be null and then take no place in the row. Adding them to the layout makes
// this widget their parent, so it deletes them.
RailBrandHeader::RailBrandHeader(const QString& subtitle, QWidget* logo, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , m_subtitle(subtitle)
    , m_logo(logo)
    , m_trailing(trailing)
    , m_titleBlock(new BrandTitleBlock(subtitle, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    if (m_logo) {
        m_logo->setFixedSize(32, 32);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(0, 0, 32, 32), 8, 8);
        // The mask is in the logo's own coordinates and matches the 32 by 32 size set above;
        // another size needs another tile. A region is made of whole pixels, so the corners are
        // not antialiased.
        m_logo->setMask(QRegion(tile.toFillPolygon().toPolygon()));
        // Clears the logo's name, since the title block already speaks the product word.
        m_logo->setAccessibleName(QString());
        row->addWidget(m_logo, 0, Qt::AlignVCenter);
    }
    row->addWidget(m_titleBlock, 1, Qt::AlignVCenter);
    row->addSpacing(4);
    if (m_trailing) row->addWidget(m_trailing, 0, Qt::AlignVCenter);
}

} // namespace tolvane
