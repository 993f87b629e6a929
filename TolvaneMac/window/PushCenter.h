#pragma once
// The notification centre's window-facing state: a tapped session
// notification waiting to be opened (with its title when the notification
// carried one), a CLI sign-in request waiting for its sheet, and the session
// on screen, whose banners are held back while the application is in front.
// The notification feed writes the pending values; the main window reads and
// clears them. One per application; main thread.

#include "TolvaneKit/models/cli/CLISignInTarget.h"
#include "TolvaneKit/models/notify/PushSession.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

class PushCenter : public QObject {
    Q_OBJECT
public:
    explicit PushCenter(QObject* parent = nullptr) : QObject(parent) {}
    static PushCenter& shared();

    const std::optional<PushSessionRef>& pendingOpen() const { return m_pendingOpen; }
    const std::optional<QString>& pendingOpenTitle() const { return m_pendingOpenTitle; }
    const std::optional<CLISignInTarget>& pendingSignIn() const { return m_pendingSignIn; }
    const std::optional<PushOpenSession>& openSession() const { return m_openSession; }

    /// A tap on a session notification (the title first, then the reference).
    void setPendingOpen(std::optional<PushSessionRef> ref, std::optional<QString> title = std::nullopt);
    void setPendingSignIn(std::optional<CLISignInTarget> target);
    void setOpenSession(std::optional<PushOpenSession> session);

    /// Whether a notification of `ref` shows a banner while the app is in front.
    bool showsBanner(const std::optional<PushSessionRef>& ref) const { return PushForegroundRule::showsBanner(ref, m_openSession); }

Q_SIGNALS:
    void pendingOpenChanged();
    void pendingSignInChanged();
    void openSessionChanged();

private:
    std::optional<PushSessionRef> m_pendingOpen;
    std::optional<QString> m_pendingOpenTitle;
    std::optional<CLISignInTarget> m_pendingSignIn;
    std::optional<PushOpenSession> m_openSession;
};

} // namespace tolvane
