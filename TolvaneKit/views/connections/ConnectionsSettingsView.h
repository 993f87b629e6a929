#pragma once
// The "Connected apps" page: connecting the owner's Google account to the
// home server with the owner's own OAuth client, in two steps, and what is
// connected. One scrolling column of: the "Google" section (load state, load
// error with Retry, the account rows, or the connected-app rows when the
// server lists no account; left out on a server where nothing is set up),
// Step 1 (`GoogleClientSection`), Step 2 (the Drive and Cloud switches, the
// connect error or notice and the connect button, with "Cancel sign-in"
// while a sign-in waits), the Google Cloud section, "Refresh" and the
// host's footer.
//
// The page owns its connections store and Google Cloud store, made from the
// one client it is given; it sends nothing itself. It reloads both when it
// is shown, when its window becomes active again, from Retry and Refresh,
// after a connect that succeeded, and after a sign-in return posted on the
// notification hub ("Tolvane.googleConnectionCallbackURL") while no sign-in
// of its own waits. Main thread.

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/views/connections/GoogleCloudSection.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>

class QVBoxLayout;

namespace tolvane {

class AccentSwitch;
class Clipboard;
class Clock;
class ConnectionRow;
class ConnectionsStore;
class ErrorOutbox;
class GoogleAccountRow;
class GoogleClientSection;
class GoogleCloudCLIStore;
class GoogleWebAuth;
class NotificationHub;
class SymbolLabel;
class URLOpener;

class ConnectionsSettingsView : public QScrollArea {
    Q_OBJECT
public:
    struct Services {
        ErrorOutbox* errors = nullptr;
        /// The sign-in (none: the process's, `GoogleWebAuth::shared()`).
        GoogleWebAuth* webAuth = nullptr;
        Clipboard* clipboard = nullptr;
        URLOpener* opener = nullptr;
        Clock* clock = nullptr;
        /// Where sign-in returns from outside are posted (none: not observed).
        NotificationHub* notifications = nullptr;
    };
    /// `footer` (may be none) becomes the page's last element.
    ConnectionsSettingsView(APIClient client, Services services, QWidget* footer = nullptr, QWidget* parent = nullptr);
    ~ConnectionsSettingsView() override;

    ConnectionsStore& store() const { return *m_store; }
    GoogleCloudCLIStore& gcloud() const { return *m_gcloud; }

    /// The connections, then the Google Cloud status, then the summary handed across.
    void refreshAll();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build(QWidget* footer);
    void sync();
    void syncRows();
    void connectGoogle();
    void applyReturn(const QUrl& link);

    ConnectionsStore* m_store;
    GoogleCloudCLIStore* m_gcloud;
    Services m_services;
    QVBoxLayout* m_column = nullptr;
    ConnectionsViewParts::Section* m_google = nullptr;
    SymbolLabel* m_loadError = nullptr;
    QWidget* m_loadErrorRow = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_empty = nullptr;
    QVBoxLayout* m_rowColumn = nullptr;
    QMap<QString, QPointer<GoogleAccountRow>> m_accountRows;
    QMap<QString, QPointer<ConnectionRow>> m_connectionRows;
    GoogleClientSection* m_client = nullptr;
    ConnectionsViewParts::Section* m_step2 = nullptr;
    QWidget* m_switches = nullptr;
    AccentSwitch* m_drive = nullptr;
    AccentSwitch* m_cloud = nullptr;
    QLabel* m_saveFirst = nullptr;
    SymbolLabel* m_connectError = nullptr;
    SymbolLabel* m_connectNotice = nullptr;
    TNPillButton* m_addClientFirst = nullptr;
    TNPillButton* m_selectService = nullptr;
    TNPillButton* m_connect = nullptr;
    TNPillButton* m_cancelSignIn = nullptr;
    GoogleCloudSection* m_cloudSection = nullptr;
    bool m_wasActive = false;
};

} // namespace tolvane
