/*
 * Runs a coroutine nobody awaits: `start` links the owner's destruction to the token, and `run`
 * awaits the body, removes that link and logs a failure.
 */
#include "TolvaneKit/core/OwnedTask.h"

namespace tolvane::OwnedTask {

namespace detail {

QString describe(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QCoro::Task<void> run(QString what, CancellationToken token, Body body, QMetaObject::Connection watch)
{
    std::exception_ptr failure;
    try {
        // The coroutine frame holds `body`, since a lambda's captures live in the closure and not
        // in the task it returns.
        QCoro::Task<void> work = body(token);
        co_await std::move(work);
    } catch (const CancelledError&) {
        // Ended by its owner or by its caller: nothing to report.
    } catch (...) {
        failure = std::current_exception();
    }
    QObject::disconnect(watch);
    // An error that arrives after cancellation is dropped too, whatever its type.
    if (failure && !token.isCancelled()) Log::failure(what + QStringLiteral(" failed: ") + describe(failure));
}

} // namespace detail

CancellationToken start(QObject* owner, QString what, Body body, CancellationToken token)
{
    if (!owner) {
        // Without an owner the body never runs, and the caller's token comes back cancelled.
        token.cancel();
        return token;
    }
    const QMetaObject::Connection watch =
        QObject::connect(owner, &QObject::destroyed, token.state(), [token] { token.cancel(); });
    detail::run(std::move(what), token, std::move(body), watch);
    return token;
}

} // namespace tolvane::OwnedTask
