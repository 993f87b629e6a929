#pragma once
// The sign-in of one agent CLI on one machine, without a terminal: the home
// server runs the CLI's own sign-in there and answers where it stands (a
// `CLISignInStatus`); this store keeps the latest status, loads and follows
// it while the flow runs, starts it (normal or long-lived), submits what the
// owner pasted, starts again, cancels, forgets a saved long-lived sign-in and
// keeps one message line.
//
// One action at a time: an action asked for while one runs is dropped. Every
// failure is shown as "<what failed>: <reason>", logged with the machine, the
// CLI and a code only, and reported through the application's one throttled
// error outbox ({"kind":"cli_sign_in_error", "detail":"<machine> <cli>:
// <code or failed>"}). A pasted code, final address or API key goes only into
// the submit body. A disconnected machine is never asked. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/cli/CLISignInStatus.h"
#include "TolvaneKit/models/cli/CLISignInTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;
class ErrorOutbox;
class Endpoint;

class CLISignInStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 pollIntervalMs = 3000;
    /// The disconnected text of a machine (none: it may be asked).
    using DisconnectedText = std::function<std::optional<QString>(const QString& machine)>;

    /// `errors` and `clock` outlive the store. Without `disconnected`, the
    /// process-wide machine registry is read.
    CLISignInStore(APIClient client, CLISignInTarget target, ErrorOutbox& errors, Clock& clock,
                   DisconnectedText disconnected = {}, QObject* parent = nullptr);
    ~CLISignInStore() override;

    const CLISignInTarget& target() const { return m_target; }
    const std::optional<CLISignInStatus>& status() const { return m_status; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& message() const { return m_message; }
    bool messageIsError() const { return m_messageIsError; }
    const QString& cliLabel() const { return m_cliLabel; }
    const std::optional<QString>& provider() const { return m_provider; }
    void setProvider(std::optional<QString> provider);
    /// `provider`, else the status's provider.
    std::optional<QString> chosenProvider() const;

    /// Loads the status once (a disconnected machine is not asked).
    QCoro::Task<void> refresh();
    /// Every 3 s (on the clock) while the status runs; skips a pass while
    /// busy; ends with a status that does not run or when `token` is cancelled.
    QCoro::Task<void> pollWhileRunning(CancellationToken token);
    QCoro::Task<void> start(bool longLived);
    /// True only when the submit request got an answer.
    QCoro::Task<bool> submit(QString text);
    /// Cancels, then starts again (long-lived when the flow was).
    QCoro::Task<void> startAgain();
    QCoro::Task<void> cancel();
    QCoro::Task<void> forgetLongLived();
    void say(const QString& text, bool error);

    /// The report detail: "<machine> <cli>: <code or failed>".
    static QString reportDetail(const CLISignInTarget& target, const std::optional<QString>& code);

Q_SIGNALS:
    void changed();

private:
    using Operation = std::function<QCoro::Task<CLISignInStatus>(APIClient client, CLISignInTarget target)>;
    QCoro::Task<bool> act(QString failureText, Operation operation);
    void report(const QString& text, const std::optional<QString>& code);
    void setStatus(CLISignInStatus status);
    void setBusy(bool busy);
    void setMessage(std::optional<QString> message, bool error);

    APIClient m_client;
    CLISignInTarget m_target;
    ErrorOutbox& m_errors;
    Clock& m_clock;
    DisconnectedText m_disconnected;
    std::optional<CLISignInStatus> m_status;
    bool m_busy = false;
    std::optional<QString> m_message;
    bool m_messageIsError = false;
    QString m_cliLabel;
    std::optional<QString> m_provider;
};

/// Counts where sign-in stores are released (a release off the main thread
/// is logged). Any thread.
namespace CLISignInTeardownTrace {
void record(const QString& name, bool onMainThread);
int mainCount();
int offMainCount();
} // namespace CLISignInTeardownTrace

} // namespace tolvane
