#pragma once
// The one way a store, controller or widget starts a coroutine it does not
// await itself: the task is tied to an owner object.
//
//     OwnedTask::start(this, QStringLiteral("machine rescan"), [this, machine](CancellationToken token) -> QCoro::Task<void> {
//         const Answer answer = co_await m_client.get<Answer>(route, token);
//         token.throwIfCancelled();   // the owner may be gone: check before touching `this`
//         apply(answer);
//     });
//
// - When the owner is destroyed the task's token is cancelled: bound network
//   replies abort and cancellable sleeps wake, so the task ends as cancelled.
//   Work reads its token after every await before touching the owner.
// - A task that ends by cancellation logs nothing. Any other exception is
//   caught and logged once, as "<what> failed: <reason>".
// - The body is called with the token and kept alive (with its captures) in
//   the running task, so a capturing lambda is safe; capture by value.
// - `start` returns the token, so the owner can also cancel the task early.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Log.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

namespace tolvane::OwnedTask {

using Body = std::function<QCoro::Task<void>(CancellationToken)>;

namespace detail {
/// Describes an exception for the log line ("unknown error" when not a std::exception).
QString describe(const std::exception_ptr& failure);
QCoro::Task<void> run(QString what, CancellationToken token, Body body, QMetaObject::Connection watch);
} // namespace detail

/// Starts `body` tied to `owner` (see above). `token` lets a caller hand in a
/// token it cancels itself as well (superseded work, an explicit stop).
CancellationToken start(QObject* owner, QString what, Body body, CancellationToken token = CancellationToken());

} // namespace tolvane::OwnedTask
