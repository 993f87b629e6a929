#pragma once
// Runs a QCoro task to completion on a nested event loop, with a time limit.
// Exceptions thrown by the task are rethrown here.

#include <QtCore/QEventLoop>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>

namespace tolvane::test {

namespace detail {
template <class T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};
template <> struct Outcome<void> {
    std::exception_ptr error;
    bool done = false;
};

template <class T> QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out, QEventLoop* loop)
{
    try {
        if constexpr (std::is_void_v<T>) co_await std::move(task);
        else out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    loop->quit();
}
} // namespace detail

/// Runs `task` until it finishes or `limit` passes (then throws).
template <class T> T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    QEventLoop loop;
    auto out = std::make_shared<detail::Outcome<T>>();
    auto driver = detail::drive<T>(std::move(task), out, &loop);
    if (!out->done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(limit);
        loop.exec();
    }
    if (!out->done) throw std::runtime_error("task did not finish in time");
    if (out->error) std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>) return std::move(*out->value);
}

/// Spins the event loop until `pred` holds or `limit` passes; returns pred().
template <class Pred> bool waitUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > limit.count()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace tolvane::test
