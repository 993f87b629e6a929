/*
 * Draws, measures and hit-tests the items of the sign-in list without a widget for each pill.
 * content() turns an item's rectangle into the box left after gaps and padding, and partRect()
 * places the pills and the menu in that box from the trailing edge. sizeHint, paint and partAt all
 * build on these two, so the space reserved, the picture and the clickable areas agree as long as
 * they get the same rectangle and base font. editorEvent turns a left-button release on a part
 * into partClicked.
 */
#include "TolvaneKit/views/clisignin/CLISignInRowDelegate.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/cli/CLIBadgeView.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/views/clisignin/CLISignInPill.h"
#include "TolvaneKit/views/clisignin/CLISignInRowModel.h"
#include "TolvaneKit/views/clisignin/CLISignInText.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>

namespace tolvane {

namespace {

using RowKind = CLISignInRowModel::Kind;
using RowPlace = CLISignInRowModel::Place;

// kPanelInset is the space at the left and right inside a panel. kPanelPad is added just above the
// first item of a group and below its last. kRowPad, kLineGap and kHeaderGap are spacing within an
// item, and sizeHint has to count them as paint uses them.
constexpr int kPanelInset = 14;
constexpr int kPanelPad = 10;
constexpr int kRowPad = 2;
constexpr int kLineGap = 2;
constexpr int kHeaderGap = 6;

RowKind rowKindOf(const QModelIndex& index)
{
    return RowKind(index.data(CLISignInRowModel::KindRole).toInt());
}

RowPlace rowPlaceOf(const QModelIndex& index)
{
    return RowPlace(index.data(CLISignInRowModel::PlaceRole).toInt());
}

// A group of one item has the place `only`, so it both opens and closes its group.
bool rowOpensGroup(const QModelIndex& index)
{
    const RowPlace place = rowPlaceOf(index);
    return place == RowPlace::first || place == RowPlace::only;
}

bool rowClosesGroup(const QModelIndex& index)
{
    const RowPlace place = rowPlaceOf(index);
    return place == RowPlace::last || place == RowPlace::only;
}

} // namespace

CLISignInRowDelegate::CLISignInRowDelegate(std::function<QColor(const CLIKind&)> brand, bool panels, QObject* parent)
    : QStyledItemDelegate(parent), m_brand(std::move(brand)), m_panels(panels)
{
}

// Sizes are relative to the view's font: from 13 points, name becomes 13.65 and small 11.05.
// Measuring and painting both come through here, so a change to a font reaches both.
CLISignInRowDelegate::Fonts CLISignInRowDelegate::fontsFor(const QFont& base)
{
    Fonts f{base, base, base, CLISignInPill::fontFor(base, false), CLISignInPill::fontFor(base, true), base};
    f.name.setPointSizeF(base.pointSizeF() * 1.05);
    f.name.setWeight(QFont::DemiBold);
    f.small.setPointSizeF(base.pointSizeF() * 0.85);
    f.small.setWeight(QFont::Light);
    f.menu.setWeight(QFont::DemiBold);
    return f;
}

QRect CLISignInRowDelegate::content(const QRect& itemRect, const QModelIndex& index) const
{
    // The gap before every machine but the first lies outside its panel.
    const int gapAbove = rowKindOf(index) == RowKind::machine && index.row() > 0 ? groupGap : 0;
    QRect r = itemRect.adjusted(0, gapAbove, 0, 0);
    if (!m_panels) return r.adjusted(0, 0, -4, 0); // clear of a scroll bar beside it
    // Items inside a group get no vertical padding, so their panel pieces meet without a seam. In
    // a list 480 wide the box spans x 14 to 465, which is 452 wide.
    return r.adjusted(kPanelInset, rowOpensGroup(index) ? kPanelPad : 0, -kPanelInset, rowClosesGroup(index) ? -kPanelPad : 0);
}

// The height `text` takes when wrapped to `width`, cut to `maxLines` lines; 0 lines means no
// limit. Empty text takes no height. Results are cached because the same texts are measured again
// on each layout and paint.
int CLISignInRowDelegate::wrappedHeight(const QString& text, const QFont& font, int width, int maxLines) const
{
    if (text.isEmpty()) return 0;
    const QString key = text + QLatin1Char('\x1f') + font.key() + QLatin1Char('\x1f') + QString::number(width);
    if (const auto it = m_heights.constFind(key); it != m_heights.constEnd()) return *it;
    const QFontMetrics metrics(font);
    // The rectangle is tall enough not to limit the text, and at least 1 wide even if the caller's
    // width is zero or negative.
    const int full = metrics.boundingRect(QRect(0, 0, qMax(1, width), 100000), Qt::TextWordWrap, text).height();
    // With a line spacing of 14, text of three lines measures about 42 and is cut to 28 when
    // maxLines is 2.
    const int height = maxLines > 0 ? qMin(full, metrics.lineSpacing() * maxLines) : full;
    // Each new width adds entries, so resizing would grow the cache without end. It is emptied as
    // a whole once it holds more than 1024, and refills as texts are measured.
    if (m_heights.size() > 1024) m_heights.clear();
    m_heights.insert(key, height);
    return height;
}

// The rectangle of one part, in the coordinates of `itemRect`. It is empty for a part the row
// doesn't show, and for machine and card items.
QRect CLISignInRowDelegate::partRect(const QRect& itemRect, const QModelIndex& index, Part part, const QFont& font) const
{
    if (rowKindOf(index) != RowKind::row || part == Part::none) return {};
    const QRect box = content(itemRect, index);
    const Fonts fonts = fontsFor(font);
    const QString update = index.data(CLISignInRowModel::UpdatePillRole).toString();
    const QString action = index.data(CLISignInRowModel::ActionRole).toString();
    const bool menu = index.data(CLISignInRowModel::MenuRole).toBool();
    // Laid out from the trailing edge: menu, then the action, then the update pill.
    int right = box.right() + 1;
    // These stay empty for absent parts, which take no space: without a menu, the action moves to
    // the trailing edge. `right` is one past the last free pixel, since QRect::right() is itself
    // inside the rectangle. With `right` at 466 and no menu, an action 84 wide starts at 382 and
    // the update pill ends at 374.
    QRect menuRect, actionRect, updateRect;
    if (menu) {
        menuRect = QRect(right - menuWidth, box.center().y() - menuHeight / 2, menuWidth, menuHeight);
        right = menuRect.left() - 8;
    }
    if (!action.isEmpty()) {
        // Measured in the prominent font because paint draws the action in it; the update pill
        // uses the plain one in both places.
        const QSize size = CLISignInPill::sizeFor(action, fonts.pillProminent);
        actionRect = QRect(QPoint(right - size.width(), box.center().y() - size.height() / 2), size);
        right = actionRect.left() - 8;
    }
    if (!update.isEmpty()) {
        const QSize size = CLISignInPill::sizeFor(update, fonts.pill);
        updateRect = QRect(QPoint(right - size.width(), box.center().y() - size.height() / 2), size);
    }
    switch (part) {
    case Part::update: return updateRect;
    case Part::action: return actionRect;
    case Part::menu: return menuRect;
    case Part::none: break;
    }
    return {};
}

// The parts are laid 8 apart and don't overlap, so the order of the search doesn't matter. A point
// in a gap, or on the text or badge, gives Part::none.
CLISignInRowDelegate::Part CLISignInRowDelegate::partAt(const QRect& itemRect, const QModelIndex& index, const QPoint& point,
                                                        const QFont& font) const
{
    for (Part part : {Part::update, Part::action, Part::menu})
        if (partRect(itemRect, index, part, font).contains(point)) return part;
    return Part::none;
}

// The width left for text between the badge and the leftmost part shown. If that part starts at
// 304, the text stops at 296.
int CLISignInRowDelegate::textWidth(const QRect& itemRect, const QModelIndex& index, const QFont& font) const
{
    const QRect box = content(itemRect, index);
    int right = box.right();
    for (Part part : {Part::update, Part::action, Part::menu}) {
        const QRect r = partRect(itemRect, index, part, font);
        if (!r.isEmpty()) right = qMin(right, r.left() - 8);
    }
    // The floor of 40 keeps a usable wrapping width when the list is very narrow.
    return qMax(40, right - (box.left() + badgeSize + 10));
}

QSize CLISignInRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Items span the list's width; the option's rectangle is empty while the list lays its items out.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The last fallback, 480, serves when neither the option nor the view has a width yet.
    const int width = option.rect.width() > 0 ? option.rect.width() : view && view->viewport()->width() > 0 ? view->viewport()->width() : 480;
    // A trial item of arbitrary height: what content() takes off it vertically is the gap and
    // padding this item needs. In a panel, the first item of a group that also ends there loses
    // 20, plus groupGap for a machine below the top row.
    const QRect itemRect(0, 0, width, 1000);
    const QRect box = content(itemRect, index);
    const int chrome = itemRect.height() - box.height();
    const Fonts fonts = fontsFor(option.font);
    switch (rowKindOf(index)) {
    case RowKind::card: {
        // The card's height comes from the model, since its content is a widget that this delegate
        // doesn't measure.
        const int card = index.data(Qt::SizeHintRole).toSize().height();
        return {width, card + kRowPad * 2 + chrome};
    }
    case RowKind::machine: {
        const QString note = index.data(CLISignInRowModel::NoteRole).toString();
        int height = QFontMetrics(fonts.name).height();
        if (!note.isEmpty()) height += kLineGap + wrappedHeight(note, fonts.small, box.width(), 0);
        return {width, height + kHeaderGap + chrome};
    }
    case RowKind::row: {
        // The trial rectangle has the real width, so the text wraps here as it will in paint.
        const int textW = textWidth(itemRect, index, option.font);
        int text = QFontMetrics(fonts.label).height();
        if (!index.data(CLISignInRowModel::VersionRole).toString().isEmpty()) text += kLineGap + QFontMetrics(fonts.small).height();
        text += kLineGap + wrappedHeight(index.data(CLISignInRowModel::StateLineRole).toString(), fonts.small, textW, 2);
        // A row is never shorter than the menu area. A text block of 50, if taller than that area,
        // gives 50 + 4 + 8 = 62 before the panel's padding.
        return {width, qMax(text, menuHeight) + kRowPad * 2 + 8 + chrome};
    }
    }
    return {width, 0};
}

// Draws from back to front: panel, focus ring, then the item's content. The painter's state is
// saved first and restored at the end, so dimming and pens don't leak into the next item.
void CLISignInRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    const Fonts fonts = fontsFor(option.font);
    const QRect box = content(option.rect, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_panels) {
        // The machine's panel: rounded where its group begins and ends.
        const int gapAbove = rowKindOf(index) == RowKind::machine && index.row() > 0 ? groupGap : 0;
        const QRectF fill = QRectF(option.rect.adjusted(0, gapAbove, 0, 0));
        const qreal radius = 12;
        QPainterPath path;
        // On a side where the group goes on, the shape reaches 12 beyond the item and the clip
        // cuts that part off, rounded corners and border included. A middle item 40 tall draws a
        // shape 64 tall, of which only the straight sides show.
        path.addRoundedRect(fill.adjusted(0, rowOpensGroup(index) ? 0 : -radius, 0, rowClosesGroup(index) ? 0 : radius), radius, radius);
        painter->setClipRect(fill);
        painter->fillPath(path, ConsolePalette::panel.resolve(widget));
        painter->setPen(QPen(ConsolePalette::line.resolve(widget), 1));
        painter->drawPath(path);
        painter->setClipping(false);
    }
    // Set after the panel is drawn, so a disconnected item's content fades while its background
    // keeps full strength. The pills fade too, because paintPill multiplies the painter's opacity.
    if (index.data(CLISignInRowModel::DisconnectedRole).toBool()) painter->setOpacity(0.65);
    if (option.state & QStyle::State_HasFocus && rowKindOf(index) == RowKind::row) {
        QPen focus(ConsolePalette::accent.resolve(widget), 1.5);
        painter->setPen(focus);
        // The ring reaches 4 past the content at each side, clear of badge and pills, and stays
        // half a pixel inside it vertically.
        painter->drawRoundedRect(QRectF(box).adjusted(-4, 0.5, 4, -0.5), 6, 6);
    }

    switch (rowKindOf(index)) {
    case RowKind::card: break; // the card widget covers it
    case RowKind::machine: {
        painter->setFont(fonts.name);
        painter->setPen(ConsolePalette::text.resolve(widget));
        const int nameH = QFontMetrics(fonts.name).height();
        painter->drawText(QRect(box.left(), box.top(), box.width(), nameH), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(CLISignInRowModel::LabelRole).toString());
        const QString note = index.data(CLISignInRowModel::NoteRole).toString();
        if (!note.isEmpty()) {
            painter->setFont(fonts.small);
            painter->setPen(ConsolePalette::muted.resolve(widget));
            painter->drawText(QRect(box.left(), box.top() + nameH + kLineGap, box.width(), wrappedHeight(note, fonts.small, box.width(), 0)),
                              Qt::AlignLeft | Qt::TextWordWrap, note);
        }
        break;
    }
    case RowKind::row: {
        const CLIKind kind(index.data(CLISignInRowModel::CliRole).toString());
        const QRectF badge(box.left(), box.center().y() - badgeSize / 2.0, badgeSize, badgeSize);
        // Without a brand function the badge falls back to gray.
        CLIBadgeView::paint(*painter, badge, kind, m_brand ? m_brand(kind) : QColor(Qt::gray), Appearance::of(widget) == ColorScheme::dark, {});

        const int textW = textWidth(option.rect, index, option.font);
        const int left = box.left() + badgeSize + 10;
        const QString version = index.data(CLISignInRowModel::VersionRole).toString();
        const QString state = index.data(CLISignInRowModel::StateLineRole).toString();
        const int labelH = QFontMetrics(fonts.label).height();
        const int smallH = QFontMetrics(fonts.small).height();
        const int stateH = wrappedHeight(state, fonts.small, textW, 2);
        // The same sum as in sizeHint; a line added to one must be added to the other. Label 16,
        // version 13 and state 26 give 16 + 2 + 13 + 2 + 26 = 59, or 44 without a version.
        const int blockH = labelH + (version.isEmpty() ? 0 : kLineGap + smallH) + kLineGap + stateH;
        int y = box.center().y() - blockH / 2;
        painter->setFont(fonts.label);
        painter->setPen(ConsolePalette::text.resolve(widget));
        // Label and version stay on one line and are elided, while the state line below may wrap
        // to two.
        painter->drawText(QRect(left, y, textW, labelH), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(fonts.label).elidedText(index.data(CLISignInRowModel::LabelRole).toString(), Qt::ElideRight, textW));
        y += labelH + kLineGap;
        painter->setFont(fonts.small);
        if (!version.isEmpty()) {
            painter->setPen(ConsolePalette::muted.resolve(widget));
            painter->drawText(QRect(left, y, textW, smallH), Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(fonts.small).elidedText(version, Qt::ElideRight, textW));
            y += smallH + kLineGap;
        }
        const auto tone = CLISignInRowModel::Tone(index.data(CLISignInRowModel::ToneRole).toInt());
        // A tone other than danger or green is drawn muted.
        const DynamicColor toneColor = tone == CLISignInRowModel::Tone::danger  ? ConsolePalette::danger
                                       : tone == CLISignInRowModel::Tone::green ? clisignin::kSignedInGreen
                                                                                 : ConsolePalette::muted;
        painter->setPen(toneColor.resolve(widget));
        // drawText clips to its rectangle, so a third line of state text is cut off without an
        // ellipsis.
        painter->drawText(QRect(left, y, textW, stateH), Qt::AlignLeft | Qt::TextWordWrap, state);

        const QString update = index.data(CLISignInRowModel::UpdatePillRole).toString();
        // Painted in the rectangle that partAt tests, so the visible pill is the clickable one.
        if (!update.isEmpty())
            CLISignInPill::paintPill(*painter, partRect(option.rect, index, Part::update, option.font), update, fonts.pill, false, false, 1.0,
                                     widget);
        const QString action = index.data(CLISignInRowModel::ActionRole).toString();
        if (!action.isEmpty())
            CLISignInPill::paintPill(*painter, partRect(option.rect, index, Part::action, option.font), action, fonts.pillProminent, true,
                                     false, 1.0, widget);
        if (index.data(CLISignInRowModel::MenuRole).toBool()) {
            painter->setFont(fonts.menu);
            painter->setPen(ConsolePalette::text.resolve(widget));
            painter->drawText(partRect(option.rect, index, Part::menu, option.font), Qt::AlignCenter, QStringLiteral("…"));
        }
        break;
    }
    }
    painter->restore();
}

bool CLISignInRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // The event's position and option.rect share the viewport's coordinates, so they can be
    // compared directly. A release on a part is reported with that part's rectangle and goes no
    // further; other events, including releases beside the parts, get the base class's handling.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const Part part = partAt(option.rect, index, mouse->position().toPoint(), option.font);
            if (part != Part::none) {
                Q_EMIT partClicked(index, part, partRect(option.rect, index, part, option.font));
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace tolvane
