#pragma once
// The desktop's self-update state as the menus and the launch task use it:
// whether a check runs (`checking`), an update is verified or installed
// (`applying`), a newer artifact downloads (`downloading`) and whether a
// verified update is ready (`updateReady`), and the three calls. No release
// is offered yet: the default check finds none. The check is a strategy so
// a test can hold it open. Main thread only.

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tolvane {

class DesktopUpdateStore : public QObject {
    Q_OBJECT
public:
    /// Looks for a newer release; true when one was downloaded and verified.
    using Check = std::function<QCoro::Task<bool>()>;

    explicit DesktopUpdateStore(Check check = {}, QObject* parent = nullptr);

    bool checking() const { return m_checking; }
    bool applying() const { return m_applying; }
    bool downloading() const { return m_downloading; }
    bool updateReady() const { return m_updateReady; }
    /// Automatic updates (on by default).
    bool automaticUpdates() const { return m_automatic; }
    void setAutomaticUpdates(bool on) { m_automatic = on; }

    /// The manual check ("Check for Updates…"); nothing while a check or an
    /// install runs.
    QCoro::Task<void> checkNow();
    /// When automatic updates are on and no check or install runs, checks
    /// and prepares the update.
    QCoro::Task<void> checkAndApplyIfEnabled();
    /// Installs the prepared update and restarts; nothing without one.
    QCoro::Task<void> restartNow();

    /// Checks started by either call.
    int checkCount() const { return m_checkCount; }
    int restartCount() const { return m_restartCount; }

Q_SIGNALS:
    /// Any of the four flags changed.
    void changed();

private:
    QCoro::Task<void> runCheck();
    void setChecking(bool value);

    Check m_check;
    bool m_checking = false;
    bool m_applying = false;
    bool m_downloading = false;
    bool m_updateReady = false;
    bool m_automatic = true;
    int m_checkCount = 0;
    int m_restartCount = 0;
};

} // namespace tolvane
