#pragma once
// Identical GETs in flight at the same time cost one attempt: callers with the
// same key and epoch wait for the first caller's operation. The operation runs
// on its own, so a caller that gives up does not stop it for the others; when
// the last waiter gives up the operation is cancelled. Main thread only (all
// network work runs there), so no lock is needed.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/transport/CoalescedResponse.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace tolvane {

class SingleFlightRequestCoalescer {
public:
    /// Performs the attempt; must honour the token (abort when cancelled).
    using Operation = std::function<QCoro::Task<CoalescedResponse>(CancellationToken)>;

    SingleFlightRequestCoalescer() = default;
    SingleFlightRequestCoalescer(const SingleFlightRequestCoalescer&) = delete;
    SingleFlightRequestCoalescer& operator=(const SingleFlightRequestCoalescer&) = delete;

    /// Returns the flight's answer or throws its error; throws CancelledError
    /// when `caller` is or becomes cancelled.
    QCoro::Task<CoalescedResponse> run(QString key, qint64 epoch, Operation operation,
                                       CancellationToken caller = CancellationToken::none());

    /// Ends every flight: every waiter gets CancelledError, every operation is cancelled.
    void cancelAll();

    int flightCount() const { return int(m_entries.size()); }

    static QString flightKey(qint64 epoch, const QString& key);

private:
    struct Entry;
    static QCoro::Task<void> runOperation(std::shared_ptr<Entry> entry, std::weak_ptr<bool> alive,
                                          SingleFlightRequestCoalescer* self, QString flightKey, Operation operation);
    static void finish(const std::shared_ptr<Entry>& entry, std::exception_ptr error,
                       std::optional<CoalescedResponse> response);

    QHash<QString, std::shared_ptr<Entry>> m_entries;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tolvane
