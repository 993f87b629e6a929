#pragma once
// The actions of one session as a sheet (opened from a session header's
// action menu): open, control, view only, pin or unpin, archive or restore,
// resume elsewhere, OpenCode rename/delete and delete, each a button that
// calls the bundle it is given (the sidebar's sheet form closes the sheet
// first and acts 0.25 s later). A session that is not among the rows shows
// only its title and a close button.

#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"
#include "TolvaneMac/sidebar/MacOrganizerActions.h"

#include "TolvaneKit/models/header/SessionHeaderMenuBox.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class MacSessionActionSheet : public QWidget {
    Q_OBJECT
public:
    MacSessionActionSheet(SessionAccessTarget target, const QList<FleetSearchSession>& rows,
                          const QList<SessionOrganizationEntry>& entries, MacOrganizerActions actions,
                          std::function<void()> onClose, QWidget* parent = nullptr,
                          SessionHeaderMenuBoxRef headerMenu = nullptr);

    const SessionAccessTarget& target() const { return m_target; }

private:
    SessionAccessTarget m_target;
};

} // namespace tolvane
