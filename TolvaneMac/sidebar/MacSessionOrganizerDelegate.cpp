/*
 * Sizes and paints the lines of the organised session list and answers their mouse and tooltip
 * events. The base rail delegate draws the session row itself; the code here adds height for the
 * workers disclosure and the status line, then hands the base a rectangle with those strips cut
 * off. sizeHint and paintItem must agree on the stacking: the plain row on top, workers below it,
 * status at the very bottom. The rectangle helpers all start from an item rectangle, so painting
 * and hit testing share the same arithmetic.
 */
#include "TolvaneMac/sidebar/MacSessionOrganizerDelegate.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/rail/RailSelectedCard.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/rail/SessionRailListModel.h"
#include "TolvaneKit/models/rail/SessionRailRowMetrics.h"
#include "TolvaneMac/sidebar/MacSessionOrganizerModel.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

#include <cmath>

namespace tolvane {

namespace {

using OrganizerKind = MacSessionOrganizerItem::Kind;

// An index without a KindRole value yields 0, which is header, so it is treated as a plain line
// and not as a session row.
OrganizerKind organizerKindOf(const QModelIndex& index)
{
    return OrganizerKind(index.data(MacSessionOrganizerModel::KindRole).toInt());
}

QFont organizerLineFont(OrganizerKind kind)
{
    switch (kind) {
    case OrganizerKind::header: return DesignFont::system(11, QFont::DemiBold);
    case OrganizerKind::agentLabel:
    case OrganizerKind::blockTitle: return DesignFont::system(10, QFont::Bold);
    case OrganizerKind::groupHeader: return DesignFont::system(11, QFont::DemiBold);
    default: return DesignFont::system(11);
    }
}

int organizerLineHeight(OrganizerKind kind)
{
    switch (kind) {
    case OrganizerKind::header: return 30;
    case OrganizerKind::searchError:
    case OrganizerKind::organizationError: return 34;
    case OrganizerKind::groupHeader: return 26;
    case OrganizerKind::narrowing:
    case OrganizerKind::emptyLine: return 30;
    default: return 24;
    }
}

} // namespace

MacSessionOrganizerDelegate::MacSessionOrganizerDelegate(QObject* parent)
    : SessionRailRowDelegate(parent)
{
}

bool MacSessionOrganizerDelegate::isRow(const QModelIndex& index)
{
    return organizerKindOf(index) == OrganizerKind::row;
}

// Counts up from the bottom, so itemRect must be the full item, not the one already shortened for
// the row. For an item from y 0 to 60 the strip runs from 44 to 60.
QRectF MacSessionOrganizerDelegate::statusRect(const QModelIndex& index, const QRectF& itemRect)
{
    if (!isRow(index) || !index.data(MacSessionOrganizerModel::StatusRole).isValid()) return {};
    const QRectF content = contentRect(itemRect);
    return QRectF(content.left() + 6, itemRect.bottom() - statusLineHeight, content.width() - 12, statusLineHeight);
}

// Gathers counts, disclosure state and rail width; the colour scheme is left for paintItem to fill
// in, as it depends on the widget.
std::optional<SessionWorkersDisclosurePainter::Input> MacSessionOrganizerDelegate::workersInput(const QModelIndex& index) const
{
    if (!isRow(index)) return std::nullopt;
    const QVariant counts = index.data(MacSessionOrganizerModel::WorkersRole);
    if (!counts.isValid()) return std::nullopt;
    SessionWorkersDisclosurePainter::Input input;
    input.counts = counts.value<SessionWorkerCounts>();
    // m_workers is a QPointer, so a destroyed controller reads as null and the input keeps its
    // default state.
    if (m_workers) input.state = m_workers->state(index.data(SessionRailListModel::KeyRole).toString());
    input.railWidth = state().railWidth;
    return input;
}

std::optional<MacSessionAccessButtons> MacSessionOrganizerDelegate::accessButtons(const QModelIndex& index)
{
    if (!isRow(index)) return std::nullopt;
    const QVariant access = index.data(MacSessionOrganizerModel::AccessRole);
    if (!access.isValid()) return std::nullopt;
    return access.value<MacSessionAccessButtons>();
}

std::optional<QRectF> MacSessionOrganizerDelegate::accessRect(const QModelIndex& index, const QRectF& itemRect) const
{
    const std::optional<MacSessionAccessButtons> access = accessButtons(index);
    // Buttons may be present with none to show; that counts as no rectangle. Once this method
    // returns a value, accessButtons can be dereferenced for the same index.
    if (!access || access->shown().isEmpty()) return std::nullopt;
    const SessionRailRowLayout::Geometry& g = geometry(index, itemRect);
    const QPointF origin = contentRect(itemRect).topLeft();
    // The second line starts under the title line; the buttons keep to the
    // menu column's width, right-aligned in it.
    const double top = g.text.top() + SessionRailRowMetrics::titleLineHeight;
    const double height = MacSessionAccessButtons::buttonSize + 6;
    // The geometry is relative to the content's top left corner, hence the final move by origin.
    // With a menu column at 240, 30 wide, the rectangle spans 240 to 268 before the move, 2 short
    // of the column's right edge.
    return QRectF(g.menu.left(), top, g.menu.width() - 2, height).translated(origin);
}

std::optional<QRectF> MacSessionOrganizerDelegate::workersRect(const QModelIndex& index, const QRectF& itemRect) const
{
    const std::optional<SessionWorkersDisclosurePainter::Input> input = workersInput(index);
    if (!input) return std::nullopt;
    const QRectF content = contentRect(itemRect);
    // The disclosure starts directly below the laid-out row, measured from the item's top, which
    // leaves the padding and any status line beneath it.
    const double top = itemRect.top() + geometry(index, itemRect).row.height();
    return QRectF(content.left(), top, content.width(), SessionWorkersDisclosurePainter::height(*input));
}

// The result points into the model's own list, so it must not be kept across a setItems call. Null
// means another model type or a line that is not a session row.
const CompactSessionRailRow* MacSessionOrganizerDelegate::lentRow(const QModelIndex& index) const
{
    const auto* model = qobject_cast<const MacSessionOrganizerModel*>(index.model());
    const MacSessionOrganizerItem* item = model ? model->item(index.row()) : nullptr;
    return item && item->kind == MacSessionOrganizerItem::Kind::row ? &item->row : nullptr;
}

QSize MacSessionOrganizerDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A layout pass asks every item: its facts are read in place, not
    // through the model's variants.
    const auto* model = qobject_cast<const MacSessionOrganizerModel*>(index.model());
    const MacSessionOrganizerItem* item = model ? model->item(index.row()) : nullptr;
    const OrganizerKind kind = item ? item->kind : organizerKindOf(index);
    if (kind != OrganizerKind::row) {
        const int width = option.rect.width() > 0 ? option.rect.width() : 300;
        return QSize(width, organizerLineHeight(kind));
    }
    QSize size = SessionRailRowDelegate::sizeHint(option, index);
    // A known item without workers skips the variant lookup; without an item the role has to be
    // asked. The height is rounded up so that no fraction is cut off: 20.5 adds 21 plus 6 of
    // padding, 27 in all.
    if (!item || item->workers)
        if (const std::optional<SessionWorkersDisclosurePainter::Input> workers = workersInput(index))
            size.rheight() += int(std::ceil(SessionWorkersDisclosurePainter::height(*workers))) + workersBottomPadding;
    const bool hasStatus = item ? item->status.has_value() : index.data(MacSessionOrganizerModel::StatusRole).isValid();
    // paintItem takes the same amount off again; if the two differed, the status text would
    // overlap the row or leave a gap.
    if (hasStatus) size.rheight() += statusLineHeight;
    return size;
}

void MacSessionOrganizerDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintItem(painter, option, index);
    // The keyboard focus: a ring around the focused row or group header.
    if (option.state.testFlag(QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
        const OrganizerKind kind = organizerKindOf(index);
        if (kind == OrganizerKind::row || kind == OrganizerKind::groupHeader) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            QPen pen(RedesignPalette::accent.resolve(Appearance::of(option.widget)), 2);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            // A row's ring lies 1 outside the selected card's insets and uses the full item, so it
            // also encloses the status line. A group header's ring is inset by 10, which keeps it
            // 8 clear of the text at 18.
            const QRectF ring = kind == OrganizerKind::row ? contentRect(option.rect).adjusted(3, 2, -3, -2)
                                                            : QRectF(option.rect).adjusted(10, 1, -10, -1);
            painter->drawRoundedRect(ring, 8, 8);
            painter->restore();
        }
    }
}

void MacSessionOrganizerDelegate::paintItem(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    const OrganizerKind kind = organizerKindOf(index);
    const ColorScheme scheme = Appearance::of(option.widget);
    const QPalette palette = option.widget ? option.widget->palette() : option.palette;
    const QColor secondary = palette.color(QPalette::PlaceholderText);
    if (kind == OrganizerKind::row) {
        // Works on a copy, since the status strip still needs the full option. QRect's bottom is
        // inclusive: an item 60 high at y 0 has bottom 59, which becomes 43, leaving a height of
        // 44.
        QStyleOptionViewItem rowOption = option;
        const bool hasStatus = index.data(MacSessionOrganizerModel::StatusRole).isValid();
        if (hasStatus) rowOption.rect.setBottom(option.rect.bottom() - statusLineHeight);
        const QString key = index.data(SessionRailListModel::KeyRole).toString();
        const bool open = option.state.testFlag(QStyle::State_Selected);
        // An empty m_hovered means no row is hovered; without the check a row with an empty key
        // would match it.
        const bool hovered = !m_hovered.isEmpty() && m_hovered == key;
        // The card has to be painted before the row's contents, or it would cover them.
        if (open || hovered) {
            const QRectF content = contentRect(rowOption.rect).adjusted(4, 3, -4, -3);
            RailSelectedCard{open, hovered, 8}.paint(*painter, content, scheme);
        }
        const std::optional<QRectF> workers = workersRect(index, rowOption.rect);
        if (workers) {
            // The disclosure sits inside the row's card, under the row.
            QStyleOptionViewItem above = rowOption;
            // Ends the base row on the pixel above the disclosure: a top of 44.0 gives an
            // inclusive bottom of 43.
            above.rect.setBottom(int(std::floor(workers->top())) - 1);
            SessionRailRowDelegate::paint(painter, above, index);
            // Can be dereferenced because workersRect returns a value just when workersInput has
            // one.
            SessionWorkersDisclosurePainter::Input input = *workersInput(index);
            input.scheme = scheme;
            // The fraction of the current second, from 0 up to but not including 1: a wallMs of
            // 2350 gives 0.35.
            const double phase = double(state().motion.wallMs % 1000) / 1000.0;
            SessionWorkersDisclosurePainter::paint(*painter, input, *workers, phase);
        } else {
            SessionRailRowDelegate::paint(painter, rowOption, index);
        }
        if (const std::optional<QRectF> access = accessRect(index, rowOption.rect)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            accessButtons(index)->paint(*painter, *access, scheme);
            painter->restore();
        }
        if (hasStatus) {
            painter->save();
            painter->setFont(DesignFont::caption2());
            painter->setPen(QColor(0xE5, 0x48, 0x4D));
            // Takes option and not rowOption, whose bottom has already been raised above this
            // strip.
            const QRectF r = statusRect(index, option.rect);
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(index.data(MacSessionOrganizerModel::StatusRole).toString(),
                                                                Qt::ElideRight, int(r.width())));
            painter->restore();
        }
        return;
    }
    painter->save();
    const QRectF r = QRectF(option.rect).adjusted(18, 0, -18, 0);
    painter->setFont(organizerLineFont(kind));
    const QString text = index.data(MacSessionOrganizerModel::TextRole).toString();
    switch (kind) {
    case OrganizerKind::organizationError: painter->setPen(QColor(0xE5, 0x48, 0x4D)); break;
    case OrganizerKind::header:
    case OrganizerKind::groupHeader: painter->setPen(palette.color(QPalette::WindowText)); break;
    default: painter->setPen(secondary); break;
    }
    if (kind == OrganizerKind::groupHeader) {
        const bool collapsed = index.data(MacSessionOrganizerModel::CollapsedRole).toBool();
        const QString count = QString::number(index.data(MacSessionOrganizerModel::CountRole).toInt());
        const QString arrow = collapsed ? QStringLiteral("▸ ") : QStringLiteral("▾ ");
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, arrow + text);
        painter->setPen(secondary);
        painter->setFont(DesignFont::caption2());
        painter->drawText(r, Qt::AlignRight | Qt::AlignVCenter, count);
    } else if (kind == OrganizerKind::searchError || kind == OrganizerKind::organizationError) {
        // Errors wrap within their line, while the plain lines below are shortened with an
        // ellipsis.
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, QStringLiteral("⚠ ") + text);
    } else {
        const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, int(r.width()));
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    painter->restore();
}

bool MacSessionOrganizerDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                              const QModelIndex& index)
{
    // False reports the event as unhandled, so the base delegate's row handling is not reached for
    // lines without a session.
    if (!isRow(index)) return false;
    return SessionRailRowDelegate::editorEvent(event, model, option, index);
}

bool MacSessionOrganizerDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    if (!isRow(index)) return false;
    // Each access button's tooltip is its accessibility label.
    if (event && event->type() == QEvent::ToolTip)
        if (const std::optional<QRectF> access = accessRect(index, option.rect))
            if (const auto button = accessButtons(index)->hitTest(*access, event->pos())) {
                // The hit test works in the view's coordinates, while showText needs screen ones.
                // Returning true keeps the base delegate from handling the same event.
                QToolTip::showText(event->globalPos(), MacSessionAccessButtons::label(*button), view);
                return true;
            }
    return SessionRailRowDelegate::helpEvent(event, view, option, index);
}

} // namespace tolvane
