#pragma once
// The "Google Cloud" section of the "Connected apps" page: the home server's
// Google Cloud tool, read from its store and reconciled with the connected
// Google account's summary by the rules of `GoogleCloudCard`. Shows, by the
// tool's phase: "Loading…", not available, not installed, the signed-in rows
// (account and whether it matches the connected account, the ready line, the
// default project with its field and "Save project", sign-out confirmed in
// place), or the not-signed-in rows: a waiting link (minutes left, "Open
// Google sign-in", "Copy link", the pasted code and "Finish sign-in", or
// "Start again") while no Google account is connected, else the card
// (ready, checking, repair, or connect with "Other ways to sign in"). The
// store's message line follows every phase. The pasted code is a secret:
// never logged or shown back. Main thread.

#include "TolvaneKit/views/connections/ConnectionsViewParts.h"

#include <QtCore/QPointer>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tolvane {

class Clipboard;
class Clock;
class ConnectionsStore;
class GoogleCloudCLIStore;
class GoogleCloudCodeField;
class SymbolLabel;
class URLOpener;

class GoogleCloudSection : public ConnectionsViewParts::Section {
    Q_OBJECT
public:
    struct Services {
        Clipboard* clipboard = nullptr;
        URLOpener* opener = nullptr;
        /// The time "Link works for" counts from (none: the system clock).
        Clock* clock = nullptr;
    };
    GoogleCloudSection(GoogleCloudCLIStore* store, ConnectionsStore* connections, Services services, QWidget* parent = nullptr);

    GoogleCloudCodeField* codeField() const { return m_code; }
    QLineEdit* projectField() const { return m_project; }
    bool confirmingSignOut() const { return m_confirmingSignOut; }

private:
    void build();
    void buildSignedIn(QWidget* box);
    void buildWaiting(QWidget* box);
    void buildCard(QWidget* box);
    void sync();
    void syncSignedIn(const QString& account, const std::optional<QString>& project);
    /// Starts `work` on the Google Cloud store (it ignores a call while busy).
    void runCloud(const QString& what, int action);
    void connectCloud();
    void repair();

    QPointer<GoogleCloudCLIStore> m_store;
    QPointer<ConnectionsStore> m_connections;
    Services m_services;

    QWidget* m_loading = nullptr;
    QLabel* m_unavailable = nullptr;
    QLabel* m_notInstalled = nullptr;
    // Signed in.
    QWidget* m_signedIn = nullptr;
    QLabel* m_signedInAs = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_signedInReady = nullptr;
    QLabel* m_defaultProject = nullptr;
    QLineEdit* m_project = nullptr;
    TNPillButton* m_saveProject = nullptr;
    TNPillButton* m_signOut = nullptr;
    QWidget* m_signOutConfirm = nullptr;
    // Not signed in.
    QWidget* m_notSignedIn = nullptr;
    QWidget* m_waiting = nullptr;
    QLabel* m_minutes = nullptr;
    QWidget* m_linkControls = nullptr;
    TNPillButton* m_openSignIn = nullptr;
    GoogleCloudCodeField* m_code = nullptr;
    TNPillButton* m_finish = nullptr;
    TNPillButton* m_startAgain = nullptr;
    QLabel* m_readyCard = nullptr;
    QLabel* m_checking = nullptr;
    QWidget* m_repairRows = nullptr;
    SymbolLabel* m_repairReason = nullptr;
    TNPillButton* m_repair = nullptr;
    QWidget* m_connectRows = nullptr;
    QLabel* m_connectCaption = nullptr;
    TNPillButton* m_connect = nullptr;
    TNPillButton* m_turnOnCloud = nullptr;
    TNPillButton* m_addClientFirst = nullptr;
    QToolButton* m_otherWays = nullptr;
    QWidget* m_fallback = nullptr;
    TNPillButton* m_oneTimeCode = nullptr;
    SymbolLabel* m_message = nullptr;

    bool m_editedProject = false;
    bool m_filling = false;
    bool m_confirmingSignOut = false;
    bool m_showFallback = false;
    bool m_wasWaiting = false;
};

} // namespace tolvane
