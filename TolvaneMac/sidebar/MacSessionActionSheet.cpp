/*
 * Shows the action card for one session, or a short notice when that session is not in the list.
 * Store signals lead to setRows(), which finds the target again and calls build() only if its row
 * changed and no card is in use. build() replaces the whole content widget and records in m_shown
 * the row it was built from, which the next comparison relies on. Showing the sheet asks the host
 * for a refresh.
 */
#include "TolvaneMac/sidebar/MacSessionActionSheet.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/models/organizer/SessionOrganizer.h"
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"

#include <QtGui/QHideEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// Matches on machine, CLI and session id together, so a session whose title changed is still
// found. The first match wins.
std::optional<OrganizedSession> MacSessionActionSheet::row(const SessionAccessTarget& target, const QList<OrganizedSession>& rows)
{
    for (const OrganizedSession& r : rows) {
        const FleetSearchSession& s = r.session;
        if (s.machine.rawValue == target.machine.rawValue && s.cli.rawValue == target.cli.rawValue
            && s.sessionID == target.sessionID)
            return r;
    }
    return std::nullopt;
}

MacSessionActionSheet::MacSessionActionSheet(Parts parts, QWidget* parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("session-action-sheet-frame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The store only drives later updates; the first build uses the rows and entries passed in the
    // parts.
    if (FleetSidebarStore* store = m_parts.store) {
        // Either signal rereads both lists, so rows and entries are organized from the same
        // moment.
        const auto follow = [this, store] { setRows(store->searchRows(), store->organizationEntries()); };
        connect(store, &FleetSidebarStore::searchRowsChanged, this, follow);
        connect(store, &FleetSidebarStore::organizationEntriesChanged, this, follow);
    }
    build();
}

void MacSessionActionSheet::setRows(QList<FleetSearchSession> rows, QList<SessionOrganizationEntry> entries)
{
    m_parts.rows = std::move(rows);
    m_parts.entries = std::move(entries);
    const std::optional<OrganizedSession> found =
        row(m_parts.target, SessionOrganizer::organize(m_parts.rows, m_parts.entries));
    // If the check below holds a change back, m_shown keeps the old row, so a later call still
    // sees the difference and can rebuild.
    if (found == m_shown) return;
    // A changed row leaves a card the owner is in the middle of using alone.
    if (found && m_shown && m_card && (m_card->step() || m_card->confirmingKill() || m_card->copied())) return;
    // Also reached when the session has vanished, even with the card in use: the hold above
    // applies only while a row is found.
    build();
}

void MacSessionActionSheet::build()
{
    if (m_content) {
        // Out of the sheet at once; deleted later, as a choice may be running in it.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    // The old card goes away with the old content, and the notice branch makes no new one;
    // setRows() relies on null here.
    m_card = nullptr;
    m_content = new QWidget(this);
    // layout() is the sheet's outer layout from the constructor; the local below belongs to the
    // new content.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_content);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const QList<OrganizedSession> organized = SessionOrganizer::organize(m_parts.rows, m_parts.entries);
    const std::optional<OrganizedSession> found = row(m_parts.target, organized);
    m_shown = found;
    if (found) {
        MacSessionActionPerformer p;
        p.row = *found;
        p.lookup = std::make_shared<const SessionOrganizerLookup>(organized);
        p.actions = m_parts.actions;
        // The host's changes come before the pinned-row settings, so it cannot turn moving back
        // on.
        if (m_parts.decorate) m_parts.decorate(p);
        // The sheet never reorders pinned rows.
        p.canMoveUp = false;
        p.canMoveDown = false;
        p.onMovePinned = nullptr;
        MacSessionActionCard::Options o;
        o.title = found->session.displayTitle();
        o.performer = p;
        o.closesOnChoose = false;
        o.clock = m_parts.clock;
        if (m_parts.headerMenu) o.headerContext = m_parts.headerMenu->context();
        // The callback holds its own reference to the box, not the sheet, and does nothing when
        // there is none.
        const SessionHeaderMenuBoxRef box = m_parts.headerMenu;
        o.onHeaderAction = [box](const SessionActionID& id) {
            if (box) box->run(id);
        };
        o.onClose = m_parts.onClose;
        m_card = new MacSessionActionCard(std::move(o), m_content);
        layout->addWidget(m_card);
        // Lifts the 320 minimum that an earlier notice may have left on the sheet.
        setMinimumWidth(0);
    } else {
        auto* header = new QHBoxLayout;
        header->setContentsMargins(16, 16, 16, 0);
        auto* title = new QLabel(QStringLiteral("Session actions"), m_content);
        title->setFont(DesignFont::headline());
        header->addWidget(title);
        header->addStretch(1);
        auto* done = new QPushButton(QStringLiteral("Done"), m_content);
        done->setObjectName(QStringLiteral("session-actions-done"));
        header->addWidget(done);
        layout->addLayout(header);
        auto* missing = new QLabel(QStringLiteral("This session is no longer available. Refresh the session list."), m_content);
        missing->setObjectName(QStringLiteral("session-actions-missing"));
        missing->setTextFormat(Qt::PlainText);
        missing->setWordWrap(true);
        missing->setContentsMargins(16, 0, 16, 16);
        layout->addWidget(missing);
        const std::function<void()> onClose = m_parts.onClose;
        connect(done, &QPushButton::clicked, this, [onClose] {
            if (onClose) onClose();
        });
        setMinimumWidth(320);
    }
    // Qt does not show a child added to an already visible parent by itself. During construction
    // the sheet is not visible yet, and the content appears along with it.
    if (isVisible()) {
        m_content->show();
        // The sheet's window takes the new content's size.
        if (QWidget* w = window(); w != this) w->adjustSize();
        else adjustSize();
    }
}

void MacSessionActionSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_refreshed) return;
    // Set before the callback runs, so a show event that arrives during or after it does not ask
    // again.
    m_refreshed = true;
    ++m_refreshes;
    if (m_parts.refresh) m_parts.refresh();
}

void MacSessionActionSheet::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, such as minimizing, and keeps the flag, so
    // restoring the window does not refresh. A hide made by the program clears it, and the next
    // show refreshes once more.
    if (!event->spontaneous()) m_refreshed = false;
}

} // namespace tolvane
