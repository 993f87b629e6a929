#pragma once
// The actions of one session away from its rail row (a session header's
// "⋯"): the session's organised row, found among the sidebar's current rows
// by machine, CLI and id, shown in its menu-only form, which is the row's
// action card with the header menu's own items (Move up/down are never
// offered here). A session that is not among the rows shows "This session is
// no longer available. Refresh the session list." with "Done". Each showing
// asks its owner once to refresh the session list; the refreshed rows come
// back through `setRows` (or from the sidebar's store when one is given), and
// a session that reappears shows its card again (one that goes shows the
// notice). A card the owner is using (a sub-list, the kill confirmation,
// "Copied!") is not rebuilt under them.

#include "TolvaneKit/models/header/SessionHeaderMenuBox.h"
#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"
#include "TolvaneMac/sessionactions/MacSessionActionPerformer.h"
#include "TolvaneMac/sidebar/MacOrganizerActions.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace tolvane {

class Clock;
class FleetSidebarStore;
class MacSessionActionCard;

class MacSessionActionSheet : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        SessionAccessTarget target;
        QList<FleetSearchSession> rows;
        QList<SessionOrganizationEntry> entries;
        MacOrganizerActions actions;
        SessionHeaderMenuBoxRef headerMenu;
        std::function<void()> onClose;
        /// Reloads the owner's session list (once per showing).
        std::function<void()> refresh;
        /// Gives the performer its row callbacks and facilities (continuity, clipboard, …).
        std::function<void(MacSessionActionPerformer&)> decorate;
        Clock* clock = nullptr;
        /// When given, the sheet follows the store's rows and entries.
        QPointer<FleetSidebarStore> store;
    };

    explicit MacSessionActionSheet(Parts parts, QWidget* parent = nullptr);

    /// The first row whose session's machine, CLI and id equal the target's, as text.
    static std::optional<OrganizedSession> row(const SessionAccessTarget& target, const QList<OrganizedSession>& rows);

    const SessionAccessTarget& target() const { return m_parts.target; }
    /// The card shown for a found row; null when the session is missing.
    MacSessionActionCard* card() const { return m_card; }
    int refreshCount() const { return m_refreshes; }

    /// The owner's current rows and entries: the content follows them.
    void setRows(QList<FleetSearchSession> rows, QList<SessionOrganizationEntry> entries);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();

    Parts m_parts;
    /// The row the content was built for; none: the missing notice.
    std::optional<OrganizedSession> m_shown;
    QWidget* m_content = nullptr;
    MacSessionActionCard* m_card = nullptr;
    bool m_refreshed = false;
    int m_refreshes = 0;
};

} // namespace tolvane
