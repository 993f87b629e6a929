// The rail list under the pointer and keys: what a point hits, the mark
// popovers, worker disclosures, dragging a pinned row to a new place, clicks
// on a row's buttons, the keyboard and the context menu.
#include "TolvaneMac/sidebar/FleetSidebarList.h"

#include "TolvaneKit/components/rail/RailMarkPopover.h"
#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

namespace tolvane {

// Gives an empty string when the point is over no row, because an invalid index carries no data.
// Hover tracking, the press and the context menu all rely on that empty value to mean "nothing
// here".
QString FleetSidebarList::keyAt(const QPoint& viewportPoint) const
{
    return indexAt(viewportPoint).data(SessionRailListModel::KeyRole).toString();
}

// An empty result has two causes that the caller cannot tell apart: the key is not in the list, or
// its row carries no continuity state.
std::optional<ContinuitySessionState> FleetSidebarList::continuityOf(const QString& key) const
{
    const int row = rows().indexOfKey(key);
    if (row < 0) return std::nullopt;
    return itemAt(row)->row.continuity;
}

// Asks the delegate for the row's access area and runs the same button layout over it, so the
// answer is in viewport coordinates. It is empty for an unknown key, for a row without an access
// area, and for a button that this row does not show.
std::optional<QRectF> FleetSidebarList::accessButtonRect(const QString& key, MacSessionAccessButtons::Button button) const
{
    const int row = rows().indexOfKey(key);
    if (row < 0) return std::nullopt;
    const QModelIndex index = rows().index(row);
    const std::optional<QRectF> area = m_delegate.accessRect(index, visualRect(index));
    if (!area) return std::nullopt;
    for (const auto& [shown, rect] : MacSessionOrganizerDelegate::accessButtons(index)->layout(*area))
        if (shown == button) return rect;
    return std::nullopt;
}

void FleetSidebarList::openMarkPopover(const QString& key, const QString& markID)
{
    const int row = rows().indexOfKey(key);
    if (row < 0) return;
    const QModelIndex index = rows().index(row);
    const QRect item = visualRect(index);
    const auto& g = m_delegate.geometry(index, item);
    const auto* piece = g.compact.find(markID);
    if (!piece) return;
    // A piece's rectangle is relative to the text area, and the text area is relative to the row's
    // content rectangle, so both offsets are added to reach viewport coordinates. With content at
    // (8, 100), text at (30, 4) and a piece at (50, 20), the anchor starts at (88, 124).
    const QPointF at = SessionRailRowDelegate::contentRect(item).topLeft() + g.text.topLeft();
    const QRect anchor = piece->rect.translated(at).toAlignedRect();
    if (markID == QLatin1String("handoff-mark")) showHandoffPopover(key, anchor);
    else showUpdatePopover(key, anchor);
}

void FleetSidebarList::showUpdatePopover(const QString& key, const QRect& anchor)
{
    const int row = rows().indexOfKey(key);
    if (row < 0) return;
    const CompactSessionRailRow& r = itemAt(row)->row;
    // The early returns come before the old popover is closed, so a request that has nothing to
    // show leaves an open popover alone.
    if (!r.continuity) return;
    if (m_popover) m_popover->close();
    m_popover = RailMarkPopover::updateInfo(ContinuityRowPresentation::updateDetail(*r.continuity), this);
    // The anchor arrives in viewport coordinates and the popover is placed on the screen, so only
    // the corner is mapped and the size is kept.
    m_popover->popUp(QRect(viewport()->mapToGlobal(anchor.topLeft()), anchor.size()));
}

void FleetSidebarList::showHandoffPopover(const QString& key, const QRect& anchor)
{
    const int row = rows().indexOfKey(key);
    if (row < 0) return;
    const CompactSessionRailRow& r = itemAt(row)->row;
    const auto parts = r.handoffParts();
    if (!parts) return;
    if (m_popover) m_popover->close();
    m_popover = RailMarkPopover::handoffInfo(*parts, r.canOpenHandoffRef, this);
    // Connected for each new popover, since every call builds a fresh one.
    connect(m_popover, &RailMarkPopover::refOpened, this, &FleetSidebarList::handoffRefOpened);
    m_popover->popUp(QRect(viewport()->mapToGlobal(anchor.topLeft()), anchor.size()));
}

// Returns true only when the toggle was really passed on. The row must show a workers disclosure
// and the organizer must still know the session, because the machine, cli and session ID that
// identify it come from there and not from the row.
bool FleetSidebarList::toggleWorkers(const QString& key)
{
    const int row = rows().indexOfKey(key);
    if (row < 0) return false;
    const MacSessionOrganizerItem* item = itemAt(row);
    if (!item->workers) return false;
    const FleetSearchSession* session = nullptr;
    if (const OrganizedSession* organized = m_organizer->organized(key)) session = &organized->session;
    if (!session) return false;
    m_workers->toggle({session->machine.rawValue, session->cli.rawValue, session->sessionID});
    return true;
}

bool FleetSidebarList::isPinnedRow(const QString& key) const
{
    const int row = rows().indexOfKey(key);
    // An unknown key gives row -1; the test on the left keeps itemAt from being called with it and
    // makes the answer false.
    return row >= 0 && itemAt(row)->row.isPinned;
}

QList<SessionTagIdentity> FleetSidebarList::visiblePinned() const
{
    QList<SessionTagIdentity> out;
    for (const OrganizedSession& row : m_organizer->livePinned()) out.append(row.session.tagIdentity());
    return out;
}

// Moves a pinned row in front of beforeKey. An empty beforeKey, or one that is not among the
// pinned rows, leaves the target at the list's size, which means the end.
void FleetSidebarList::dropPinned(const QString& key, const QString& beforeKey)
{
    if (!isPinnedRow(key) || key == beforeKey) return;
    // Positions here count within the organizer's pinned list, not rows of the view, which also
    // holds headers and other rows.
    const QList<OrganizedSession>& pinned = m_organizer->livePinned();
    qsizetype from = -1;
    qsizetype to = pinned.size();
    for (qsizetype i = 0; i < pinned.size(); ++i) {
        if (pinned.at(i).id() == key) from = i;
        if (!beforeKey.isEmpty() && pinned.at(i).id() == beforeKey) to = i;
    }
    // The target is counted before the moved row is taken out, so both from and from + 1 mean
    // "stay". In A, B, C, D, dropping A before B gives from 0 and to 1 and does nothing; dropping
    // A before D gives 0 and 3 and goes ahead.
    if (from < 0 || to == from || to == from + 1) return;
    m_organizer->dropPinned({from}, to);
}

void FleetSidebarList::mousePressEvent(QMouseEvent* event)
{
    // Each press starts afresh. Only a left press on a pinned row stores a key, and without that
    // key mouseMoveEvent never begins a drag.
    m_pressKey.clear();
    m_dragging = false;
    if (event->button() == Qt::LeftButton) {
        const QString key = keyAt(event->position().toPoint());
        if (!key.isEmpty() && isPinnedRow(key)) {
            m_pressKey = key;
            m_pressPos = event->position().toPoint();
        }
    }
    QListView::mousePressEvent(event);
}

void FleetSidebarList::mouseMoveEvent(QMouseEvent* event)
{
    const QString hovered = keyAt(event->position().toPoint());
    if (hovered != m_delegate.hoveredKey()) {
        m_delegate.setHoveredKey(hovered);
        viewport()->update();
    }
    if (!m_pressKey.isEmpty() && (event->buttons() & Qt::LeftButton)) {
        const QPoint pos = event->position().toPoint();
        // Once the pointer has travelled the platform's drag distance the flag stays set, so
        // moving back towards the press point does not turn the drag into a click again.
        if (!m_dragging && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) m_dragging = true;
        if (m_dragging) {
            // The drop lands before the pinned row under the pointer (its lower
            // half: after it); -1 outside the pinned rows.
            int target = -1;
            const QModelIndex index = indexAt(pos);
            if (index.isValid() && isPinnedRow(index.data(SessionRailListModel::KeyRole).toString())) {
                target = index.row();
                // The target may be one past the last pinned row. With pinned rows 1 to 3, the
                // lower half of row 3 gives 4, which mouseReleaseEvent reads as "at the end".
                if (pos.y() > visualRect(index).center().y()) ++target;
            }
            if (target != m_dropRow) {
                m_dropRow = target;
                viewport()->update();
            }
            // The base class does not see moves during a drag, so the view's own selection and
            // drag handling stay out of it.
            return;
        }
    }
    QListView::mouseMoveEvent(event);
}

void FleetSidebarList::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    if (!m_delegate.hoveredKey().isEmpty()) {
        m_delegate.setHoveredKey(QString());
        viewport()->update();
    }
}

void FleetSidebarList::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging) {
        // The key and the target are copied first because the drag state is cleared before the
        // drop is carried out.
        const QString key = m_pressKey;
        const int drop = m_dropRow;
        m_dragging = false;
        m_pressKey.clear();
        m_dropRow = -1;
        viewport()->update();
        // A target of -1 means the pointer was outside the pinned rows, and the drag ends without
        // a move. When the target row is a header, an unpinned row or past the list, before stays
        // empty and the row goes to the end.
        if (drop >= 0) {
            QString before;
            if (const MacSessionOrganizerItem* item = itemAt(drop))
                if (item->kind == MacSessionOrganizerItem::Kind::row && isPinnedRow(item->key)) before = item->key;
            dropPinned(key, before);
        }
        return;
    }
    m_pressKey.clear();
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // The base class passes the release to the delegate, which acts on its own buttons and marks.
    // The checks below then decide what else the click means; their order matters, since the first
    // one that matches ends the handling.
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !index.isValid()) return;
    const MacSessionOrganizerItem* item = itemAt(index.row());
    if (!item) return;
    if (item->kind == MacSessionOrganizerItem::Kind::groupHeader) {
        m_organizer->toggleGroup(item->groupID);
        afterRefresh();
        return;
    }
    if (item->kind != MacSessionOrganizerItem::Kind::row) return;
    const QRect rect = visualRect(index);
    const QString key = item->key;
    // The status line goes away when clicked.
    if (MacSessionOrganizerDelegate::statusRect(index, rect).contains(pos)) {
        m_organizer->setRowStatus(key, std::nullopt);
        return;
    }
    // The workers disclosure: its header opens or closes, "Retry" loads again;
    // a click elsewhere in it opens nothing.
    if (const std::optional<QRectF> workers = m_delegate.workersRect(index, rect); workers && workers->contains(pos)) {
        using Part = SessionWorkersDisclosurePainter::Part;
        // The input can be dereferenced because workersRect has just given an area for this row.
        const std::optional<Part> part = SessionWorkersDisclosurePainter::hitTest(*m_delegate.workersInput(index), *workers, pos);
        if (part == Part::header) toggleWorkers(key);
        else if (part == Part::retry)
            if (const OrganizedSession* organized = m_organizer->organized(key))
                m_workers->retry({organized->session.machine.rawValue, organized->session.cli.rawValue,
                                  organized->session.sessionID});
        return;
    }
    // The access buttons sit under the menu column: they go first.
    if (const std::optional<QRectF> access = m_delegate.accessRect(index, rect)) {
        // Held by value, so the target passed to the signals does not depend on the row's data
        // staying as it is while the receivers run.
        const MacSessionAccessButtons buttons = *MacSessionOrganizerDelegate::accessButtons(index);
        if (const auto button = buttons.hitTest(*access, pos)) {
            if (*button == MacSessionAccessButtons::Button::viewOnly) Q_EMIT accessViewOnlyRequested(buttons.target);
            else Q_EMIT accessKillRequested(buttons.target);
            return;
        }
    }
    const SessionRailRowLayout::Geometry& g = m_delegate.geometry(index, rect);
    // The menu rectangle is relative to the row's content rectangle, so it is moved into viewport
    // coordinates before the test.
    const QRectF menu = g.menu.translated(SessionRailRowDelegate::contentRect(rect).topLeft());
    if (menu.contains(pos)) {
        Q_EMIT rowMenuRequested(key, viewport()->mapToGlobal(pos));
        return;
    }
    using Kind = CompactSessionRailRowPainter::Kind;
    // These kinds return so that a click on them does not open the session as well; a click on
    // another kind of piece counts as a click on the row.
    if (const auto* piece = m_delegate.pieceAt(index, rect, pos)) {
        switch (piece->kind) {
        case Kind::restartNowButton:
        case Kind::resumeButton:
        case Kind::updateMark:
        case Kind::handoffMark: return; // the delegate acted
        default: break;
        }
    }
    // A row rebuilt from its archive snapshot is not in the catalog: no click-open.
    if (!item->inCatalog) return;
    Q_EMIT rowOpened(key);
}

void FleetSidebarList::keyPressEvent(QKeyEvent* event)
{
    // Return, Enter or Space on the focused row opens it as a click does; on
    // a group header it opens or closes the group.
    const int key = event->key();
    // Enter on the number pad arrives with the keypad modifier, so that one is masked out. Another
    // modifier, as in Shift+Return, leaves the key to the base class.
    const bool activates = (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
                           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const QModelIndex index = currentIndex();
    const MacSessionOrganizerItem* item = index.isValid() ? itemAt(index.row()) : nullptr;
    if (activates && item) {
        // The key is consumed even when nothing opens, for example on a row that is not in the
        // catalog, so the view does not also act on it.
        event->accept();
        if (item->kind == MacSessionOrganizerItem::Kind::groupHeader) {
            m_organizer->toggleGroup(item->groupID);
            afterRefresh();
        } else if (item->kind == MacSessionOrganizerItem::Kind::row && item->inCatalog) {
            Q_EMIT rowOpened(item->key);
        }
        return;
    }
    QListView::keyPressEvent(event);
}

QItemSelectionModel::SelectionFlags FleetSidebarList::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // The selection is the open session: moving the keyboard focus through
    // the rows leaves it where it is.
    if (event && event->type() == QEvent::KeyPress) return QItemSelectionModel::NoUpdate;
    // Mouse events, and calls made without an event, keep the view's usual selection rules.
    return QListView::selectionCommand(index, event);
}

void FleetSidebarList::contextMenuEvent(QContextMenuEvent* event)
{
    const QString key = keyAt(event->pos());
    if (key.isEmpty()) return;
    Q_EMIT rowContextMenuRequested(key, event->globalPos());
}

} // namespace tolvane
