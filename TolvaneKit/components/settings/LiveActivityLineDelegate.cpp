/*
 * Paints a one-line record from the model by working inwards from both ends: the outcome word
 * takes the right edge, the kind the left, and the label gets what remains between them. The font
 * helpers serve both measuring and drawing, so the two stay in agreement. lineHeight() needs no
 * row data, which lets a view use one height for all its lines.
 */
#include "TolvaneKit/components/settings/LiveActivityLineDelegate.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

namespace tolvane {

namespace {
constexpr int liveActivityPadY = 4;
constexpr int liveActivityGap = 8;
} // namespace

LiveActivityLineDelegate::LiveActivityLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QFont LiveActivityLineDelegate::kindFont() { return DesignFont::system(11, QFont::Bold); }
QFont LiveActivityLineDelegate::labelFont() { return DesignFont::system(11); }
QFont LiveActivityLineDelegate::outcomeFont() { return DesignFont::caption2(); }

QColor LiveActivityLineDelegate::outcomeColor(InteractionOutcome outcome, bool dark)
{
    if (!LiveActivityLines::isAmber(outcome)) return ConsolePalette::muted.resolve(dark ? ColorScheme::dark : ColorScheme::light);
    return dark ? QColor::fromRgbF(1.0f, 0.62f, 0.3f) : QColor::fromRgbF(0.48f, 0.16f, 0.0f);
}

int LiveActivityLineDelegate::lineHeight()
{
    // The outcome font is not measured, so it must stay no taller than the larger of these two to
    // fit the line.
    return std::max(QFontMetrics(kindFont()).height(), QFontMetrics(labelFont()).height()) + 2 * liveActivityPadY;
}

QSize LiveActivityLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), lineHeight()};
}

void LiveActivityLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::UserRole + 1);
    // A value of another type leaves the row blank, and returning before save() leaves the painter
    // untouched.
    if (!value.canConvert<LiveActivityLine>()) return;
    const LiveActivityLine line = value.value<LiveActivityLine>();
    const bool dark = Appearance::of(option.widget) == ColorScheme::dark;
    const ColorScheme scheme = dark ? ColorScheme::dark : ColorScheme::light;
    painter->save();
    // A few points clear of the scroll bar on the right.
    const QRect r = option.rect.adjusted(0, liveActivityPadY, -6, -liveActivityPadY);
    int right = r.right();
    if (line.outcome) {
        const QString word = LiveActivityLines::outcomeWord(*line.outcome);
        const QFontMetrics fm(outcomeFont());
        const int w = fm.horizontalAdvance(word);
        painter->setFont(outcomeFont());
        painter->setPen(outcomeColor(*line.outcome, dark));
        // QRect::right() is the last pixel inside, hence the + 1: with `right` at 293 and a word
        // 40 wide, the rectangle covers 254 to 293, and `right` then drops by 48 to 245.
        painter->drawText(QRect(right - w + 1, r.top(), w, r.height()), Qt::AlignRight | Qt::AlignTop, word);
        right -= w + std::max(4, liveActivityGap);
    }
    painter->setPen(ConsolePalette::text.resolve(scheme));
    painter->setFont(kindFont());
    const QFontMetrics kindMetrics(kindFont());
    const int kindWidth = kindMetrics.horizontalAdvance(line.kind);
    painter->drawText(QRect(r.left(), r.top(), kindWidth, r.height()), Qt::AlignLeft | Qt::AlignTop, line.kind);
    const int labelLeft = r.left() + kindWidth + liveActivityGap;
    // The label alone gives way when space is short, as the kind is drawn at its full width. The
    // clamp keeps a negative width out of the rectangle and the eliding.
    const int labelWidth = std::max(0, right - labelLeft);
    const QFontMetrics labelMetrics(labelFont());
    painter->setFont(labelFont());
    painter->drawText(QRect(labelLeft, r.top(), labelWidth, r.height()), Qt::AlignLeft | Qt::AlignTop,
                      labelMetrics.elidedText(line.label, Qt::ElideRight, labelWidth));
    painter->restore();
}

} // namespace tolvane
