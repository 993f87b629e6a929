#pragma once
// The state of adding a computer: the new computer's name and operating
// system, the setup link and short code once they exist, a one-line status,
// an error line and a busy flag. `createAndWait` makes the link through the
// setup client and then asks the server every 1.8 s (on the injected clock)
// whether the new computer has finished, until it is ready, stopped or
// expired, a check fails, or the run is cancelled. A cancelled run changes
// nothing more: whoever cancelled it (a newer run, a closed sheet) owns the
// fields from then on. `remove` forwards a removal to the client.
//
// Main thread only; `changed` fires only when a field really changed. The
// model logs nothing and reports nothing.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/machines/ComputerSetupClient.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

class Clock;

class ComputerSetupModel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 checkIntervalMs = 1800;

    /// `clock` (not owned) times the checks. With `fixture` the model starts
    /// in a canned waiting state and sends nothing until a run starts.
    ComputerSetupModel(ComputerSetupClient client, Clock* clock, bool fixture = false, QObject* parent = nullptr);

    const QString& name() const { return m_name; }
    void setName(const QString& name);
    const QString& kind() const { return m_kind; }
    void setKind(const QString& kind);
    const std::optional<QUrl>& setupURL() const { return m_setupURL; }
    const QString& shortCode() const { return m_shortCode; }
    const QString& status() const { return m_status; }
    const QString& error() const { return m_error; }
    bool isLoading() const { return m_loading; }
    const ComputerSetupClient& clientForSheet() const { return m_client; }

    /// One complete run; never throws. Ends quietly when `token` is cancelled.
    QCoro::Task<void> createAndWait(CancellationToken token);
    /// The client's removal; changes no field.
    QCoro::Task<ComputerSetupClient::Removed> remove(MachineID machine);

    static QString initialStatus() { return QStringLiteral("Create a setup link to get started."); }
    static QString creatingStatus() { return QStringLiteral("Creating a secure setup link…"); }
    static QString waitingStatus() { return QStringLiteral("Waiting for this PC…"); }
    static QString connectingStatus() { return QStringLiteral("Connecting the new computer…"); }
    static QString readyStatus() { return QStringLiteral("Ready"); }
    static QString stoppedStatus() { return QStringLiteral("Setup stopped. Try again on the new computer."); }
    static QString expiredStatus() { return QStringLiteral("This setup link expired. Create a new one."); }
    static QString linkFailedStatus() { return QStringLiteral("Setup link could not load."); }
    static QString checkFailedStatus() { return QStringLiteral("Setup status is unavailable."); }
    static QString stoppedError() { return QStringLiteral("Setup did not finish. Create a new link and try again."); }
    static QString expiredError() { return QStringLiteral("Create a new setup link and open it on the new computer."); }
    static QString checkFailedError() { return QStringLiteral("Could not check the new computer. Try again."); }

Q_SIGNALS:
    void changed();

private:
    /// Polls until an end; false when the run was cancelled.
    QCoro::Task<void> poll(CancellationToken token);
    void set(QString& field, const QString& value);
    void setLoading(bool loading);
    void setURL(std::optional<QUrl> url);

    ComputerSetupClient m_client;
    Clock* m_clock;
    QString m_name = QStringLiteral("New computer");
    QString m_kind = QStringLiteral("windows");
    std::optional<QUrl> m_setupURL;
    QString m_shortCode;
    QString m_status = initialStatus();
    QString m_error;
    bool m_loading = false;
};

} // namespace tolvane
