/*
 * Lays out and paints tool rows from the model's title, name and description. `sizeHint()` and
 * `paint()` share the same fonts, gaps and test for an empty description, so a change to one has
 * to be made in the other, or text is cut off or leaves a gap.
 */
#include "TolvaneKit/views/connectors/ConnectorToolDelegate.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/views/connectors/ConnectorToolModel.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

namespace {
constexpr int kToolInset = 16;
// Space above and below the text, 9 on each side, so 18 in a row's height.
constexpr int kToolVertical = 3 + 6;

QFont toolTitleFont() { return DesignFont::system(12, QFont::DemiBold); }
QFont toolNameFont() { return DesignFont::monospaced(11); }
QFont toolDescriptionFont() { return DesignFont::system(11); }
QFont toolBadgeFont() { return DesignFont::system(10, QFont::Medium); }
} // namespace

// With line heights of 15, 13 and 13, a row without a description is 15 + 4 + 13 + 18 = 50 high,
// and one with a description is 4 + 13 more, 67.
int ConnectorToolDelegate::rowHeight(bool hasDescription)
{
    int h = QFontMetrics(toolTitleFont()).height() + 4 + QFontMetrics(toolNameFont()).height();
    if (hasDescription) h += 4 + QFontMetrics(toolDescriptionFont()).height();
    return h + 2 * kToolVertical;
}

QSize ConnectorToolDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The description's length does not matter, only whether there is one, because it is cut to
    // one line.
    const bool described = !index.data(ConnectorToolModel::DescriptionRole).toString().isEmpty();
    return {option.rect.width(), rowHeight(described)};
}

void ConnectorToolDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    const QRect inner = option.rect.adjusted(kToolInset, kToolVertical, -kToolInset, -kToolVertical);
    const QString title = index.data(ConnectorToolModel::TitleRole).toString();
    const QString name = index.data(ConnectorToolModel::NameRole).toString();
    const QString description = index.data(ConnectorToolModel::DescriptionRole).toString();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The badge at the trailing edge of the title line.
    const QFontMetrics badge(toolBadgeFont());
    const QFontMetrics titleMetrics(toolTitleFont());
    const QString badgeLabel = QLatin1String(badgeText);
    // Text width plus 14 leaves 7 on each side. The box is centred on the title line: with a title
    // height of 15 and a badge font height of 12 it is 16 high and starts half a point above the
    // line.
    const QRectF badgeRect(inner.right() - badge.horizontalAdvance(badgeLabel) - 14, inner.top() + (titleMetrics.height() - badge.height() - 4) / 2.0,
                           badge.horizontalAdvance(badgeLabel) + 14, badge.height() + 4);
    QColor fill = SystemColors::secondary.resolve(widget);
    fill.setAlphaF(0.14);
    QPainterPath capsule;
    capsule.addRoundedRect(badgeRect, badgeRect.height() / 2, badgeRect.height() / 2);
    painter->fillPath(capsule, fill);
    painter->setFont(toolBadgeFont());
    painter->setPen(ConsolePalette::muted.resolve(widget));
    painter->drawText(badgeRect, Qt::AlignCenter, badgeLabel);

    int y = inner.top();
    // The title ends 8 before the badge. With the badge at 250 and the text starting at 16, 226 is
    // left; a row too narrow for both gives 0 instead of a negative width.
    const int titleWidth = std::max(0, int(badgeRect.left()) - 8 - inner.left());
    painter->setFont(toolTitleFont());
    painter->setPen(ConsolePalette::text.resolve(widget));
    painter->drawText(QRect(inner.left(), y, titleWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(title, Qt::ElideRight, titleWidth));
    // These steps of 4 are the gaps counted in `rowHeight()`.
    y += titleMetrics.height() + 4;
    const QFontMetrics nameMetrics(toolNameFont());
    painter->setFont(toolNameFont());
    painter->setPen(ConsolePalette::accent.resolve(widget));
    painter->drawText(QRect(inner.left(), y, inner.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(name, Qt::ElideRight, inner.width()));
    y += nameMetrics.height() + 4;
    // Same emptiness test as in `sizeHint()`, so the third line is drawn only where height was
    // reserved for it.
    if (!description.isEmpty()) {
        const QFontMetrics descriptionMetrics(toolDescriptionFont());
        painter->setFont(toolDescriptionFont());
        painter->setPen(ConsolePalette::muted.resolve(widget));
        painter->drawText(QRect(inner.left(), y, inner.width(), descriptionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          descriptionMetrics.elidedText(description, Qt::ElideRight, inner.width()));
    }
    // A hairline between rows.
    painter->setPen(ConsolePalette::line.resolve(widget));
    // QRect's bottom is the last row of pixels inside it, so for a row from 0 with height 50 the
    // line runs at 49.5, within the row's own lower padding.
    painter->drawLine(QPointF(option.rect.left() + kToolInset, option.rect.bottom() + 0.5), QPointF(option.rect.right() - kToolInset, option.rect.bottom() + 0.5));
    painter->restore();
}

} // namespace tolvane
