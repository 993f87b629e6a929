#pragma once
// Keeps one session's usage figures current for a view: a watch reads them
// at once and then 10 seconds after each read ends (on the injected clock),
// for as long as its token is not cancelled and it holds the store's
// generation. A newer watch or `clear()` takes the generation, so a late
// answer of an older watch is dropped. A failed or refused read is logged
// once ("session usage unavailable: …") and leaves the figures as they are.
// `usageChanged` fires only when the figures really change. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/usage/SessionUsage.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;

class SessionUsageStore : public QObject {
    Q_OBJECT
public:
    using Load = std::function<QCoro::Task<SessionUsageResponse>()>;

    /// `clock` (not owned) times the waits; null is the system clock.
    explicit SessionUsageStore(Clock* clock = nullptr, QObject* parent = nullptr);

    const std::optional<SessionUsage>& usage() const { return m_usage; }

    /// Drops the current watch's claim and empties the figures.
    void clear();
    /// Watches `target` through "/api/home/sessions/usage" until `token` is
    /// cancelled or another watch or `clear()` takes over.
    QCoro::Task<void> run(APIClient client, SessionConversationTarget target,
                          CancellationToken token = CancellationToken::none());
    /// The same loop over any load operation.
    QCoro::Task<void> run(SessionConversationTarget target, Load load,
                          CancellationToken token = CancellationToken::none());

    static constexpr qint64 kIntervalMs = 10'000;

Q_SIGNALS:
    void usageChanged();

private:
    void setUsage(std::optional<SessionUsage> usage);

    Clock* m_clock;
    std::optional<SessionUsage> m_usage;
    QUuid m_generation = QUuid::createUuid();
};

} // namespace tolvane
