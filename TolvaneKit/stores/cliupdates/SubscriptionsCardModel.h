#pragma once
// The state behind the subscriptions card: for every machine whether the
// service's own CLI is signed in to the owner's "openai-codex" subscription,
// and one device-code sign-in per machine from start to end (start, the code
// and link to show, a poll every interval on the injected clock until signed
// in, expired or failed, cancel, sign out).
//
// A generation per machine drops a start answer that arrives after a newer
// action (and cancels that login on the server); a poll applies only while
// the row still holds its login id. One poll task per machine. The service
// is reached only through `TolvaneSubscriptionsServing`. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/networking/cli/TolvaneSubscriptionsServing.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <memory>

namespace tolvane {

class Clock;

class SubscriptionsCardModel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 defaultPollIntervalMs = 3000;

    struct Panel {
        enum class Kind { waiting, failed, starting, signedIn, expired };
        Kind kind = Kind::starting;
        /// `waiting`: the user code (never logged).
        QString code;
        /// `waiting`: the provider's page, only when it is an https address.
        std::optional<QUrl> url;
        /// `failed`: the message.
        QString message;
        friend bool operator==(const Panel&, const Panel&) = default;
    };
    struct Row {
        std::optional<bool> signedIn;
        bool busy = false;
        std::optional<QString> error;
        std::optional<Panel> panel;
        std::optional<QString> loginId;
        friend bool operator==(const Row&, const Row&) = default;
    };

    /// "openai-codex".
    static const QString& providerID();
    /// The registry's ordered machine ids (pending and removed ones left out).
    static QList<MachineID> machines();

    SubscriptionsCardModel(std::shared_ptr<TolvaneSubscriptionsServing> service, qint64 pollIntervalMs, Clock* clock,
                           QObject* parent = nullptr);
    ~SubscriptionsCardModel() override;

    Row row(const MachineID& machine) const { return m_rows.value(machine); }
    bool isPolling() const { return !m_polls.isEmpty(); }
    qint64 pollIntervalMs() const { return m_pollIntervalMs; }

    /// Refreshes "server", machines without a row and connected machines, all at once.
    QCoro::Task<void> refreshAll(CancellationToken token = CancellationToken::none());
    QCoro::Task<void> refresh(MachineID machine, CancellationToken token = CancellationToken::none());
    QCoro::Task<void> startLogin(MachineID machine, CancellationToken token = CancellationToken::none());
    QCoro::Task<void> cancelLogin(MachineID machine, CancellationToken token = CancellationToken::none());
    QCoro::Task<void> logout(MachineID machine, CancellationToken token = CancellationToken::none());
    /// Ends every poll; a `starting` panel goes, others stay (not polled).
    void stop();

Q_SIGNALS:
    void rowChanged(const tolvane::MachineID& machine);

private:
    friend struct SubscriptionsCardModelFlows;
    void store(const MachineID& machine, const Row& row);
    quint64 bump(const MachineID& machine);
    void stopPoll(const MachineID& machine);
    void beginPoll(const MachineID& machine, const QString& loginId);

    std::shared_ptr<TolvaneSubscriptionsServing> m_service;
    qint64 m_pollIntervalMs;
    Clock* m_clock;
    QHash<MachineID, Row> m_rows;
    QHash<MachineID, CancellationToken> m_polls;
    QHash<MachineID, quint64> m_generations;
};

} // namespace tolvane
