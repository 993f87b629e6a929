#pragma once
// The rail's controls as the desktop sidebar places them around its session
// list: the brand line and the search panel (sort menu, filter toggle with
// its badge) above, the account footer below, and the Filters dialog as a
// popup anchored to the search panel. Everything is written through the
// context's shared rail filter and sort settings, which the list observes.
//
// The dialog's session count is the number of rows the current filter keeps
// of the organised rows the host names (`setRowsSource`, read only while the
// dialog is open, so no copy of them is kept); it follows each tap.
// CLI tile icons: the desktop's own CLI pictures, else the catalogue's icon
// addresses through a safe loader on a session of its own (no cookie).

#include "TolvaneKit/models/organizer/OrganizedSession.h"

#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/views/rail/RailSearchDialog.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace tolvane {

class AccountProfileStore;
class AppContext;
class RailAccountFooter;
class RailCLIIconLoader;
class RailSearchPanel;
class SessionDrawerHeader;
class URLSession;

class RailSidebarControls : public QObject {
    Q_OBJECT
public:
    /// Builds the views (parented to `host`); `profile` may be null.
    RailSidebarControls(AppContext& context, AccountProfileStore* profile, QWidget* host);
    ~RailSidebarControls() override;

    SessionDrawerHeader* brand() const { return m_brand; }
    RailSearchPanel* searchPanel() const { return m_panel; }
    RailAccountFooter* footer() const { return m_footer; }
    /// The open dialog, if any.
    RailSearchDialog* dialog() const { return m_dialog; }

    /// Where the organised session rows the list holds are read (the count
    /// and the CLI tiles read them while the dialog is open).
    void setRowsSource(std::function<QList<OrganizedSession>()> rows);
    /// The rows changed: an open dialog counts again.
    void rowsChanged();
    /// Rows the current filter keeps.
    int sessionCount() const;
    /// The CLIs installed on the fleet's machines (the CLI tiles offer them),
    /// handed to the dialog also while it is open.
    void setAvailableCLIs(QList<CLIKind> clis);

    /// Opens the Filters dialog (what the filter toggle does).
    void showFilters();
    void dismissFilters();

Q_SIGNALS:
    void settingsRequested();
    void signOutRequested();

private:
    QList<CLIKind> sessionCLIs() const;

    AppContext& m_context;
    std::unique_ptr<URLSession> m_iconSession;
    RailCLIIconLoader* m_iconLoader = nullptr;
    SessionDrawerHeader* m_brand = nullptr;
    RailSearchPanel* m_panel = nullptr;
    RailAccountFooter* m_footer = nullptr;
    QPointer<FilterablePopover> m_popover;
    QPointer<RailSearchDialog> m_dialog;
    std::function<QList<OrganizedSession>()> m_rows;
    QList<CLIKind> m_availableCLIs;
};

} // namespace tolvane
