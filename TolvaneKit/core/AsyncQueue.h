#pragma once
// A bounded queue between a producer on the main thread and one coroutine
// that reads it: `co_await next()` gives the next value, nothing once the
// queue ended normally, or throws the one error it ended with (after the
// values queued before it were taken).
//
// - `push` never grows the queue past its bound: a full queue refuses the
//   value and the producer decides what that means (usually an error end).
// - The reader is resumed from the event loop, never inside `push` or
//   `finish`, so a producer's handler is never re-entered by its reader.
// - Destroying the queue while a reader waits makes that reader throw
//   CancelledError (values still queued are dropped); the reader keeps the
//   shared state alive, so this is safe.
// Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Waker.h"

#include <QtCore/QTimer>

#include <qcoro/qcorotask.h>

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace tolvane {

template <typename T>
class AsyncQueue {
public:
    enum class Push { queued, full, ended };

    explicit AsyncQueue(qsizetype bound) : m_state(std::make_shared<State>(bound)) {}
    ~AsyncQueue()
    {
        State& s = *m_state;
        s.dropped = true;
        s.items.clear();
        s.finished = true;
        scheduleWake(m_state);
    }
    AsyncQueue(const AsyncQueue&) = delete;
    AsyncQueue& operator=(const AsyncQueue&) = delete;

    /// The next value; nothing after a normal end; the end's error once
    /// every value before it was taken. One reader at a time.
    QCoro::Task<std::optional<T>> next()
    {
        const std::shared_ptr<State> state = m_state; // `this` may go while we wait
        while (true) {
            if (state->dropped) throw CancelledError();
            if (!state->items.empty()) {
                T value = std::move(state->items.front());
                state->items.pop_front();
                co_return std::optional<T>(std::move(value));
            }
            if (state->finished) {
                if (state->error) std::rethrow_exception(state->error);
                co_return std::nullopt;
            }
            auto waiter = std::make_shared<Waker>();
            state->waiter = waiter;
            co_await waiter->wait();
        }
    }

    /// Queues `value` unless the queue is full or ended.
    Push push(T value)
    {
        State& s = *m_state;
        if (s.finished) return Push::ended;
        if (qsizetype(s.items.size()) >= s.bound) return Push::full;
        s.items.push_back(std::move(value));
        scheduleWake(m_state);
        return Push::queued;
    }

    /// Ends the queue: normally (nullptr) or with `error`, which the reader
    /// gets after the values already queued. Only the first end counts;
    /// returns whether this was it.
    bool finish(std::exception_ptr error = nullptr)
    {
        State& s = *m_state;
        if (s.finished) return false;
        s.finished = true;
        s.error = std::move(error);
        scheduleWake(m_state);
        return true;
    }

    /// Drops the values not taken yet.
    void clear() { m_state->items.clear(); }

    bool isFinished() const { return m_state->finished; }
    qsizetype size() const { return qsizetype(m_state->items.size()); }
    qsizetype bound() const { return m_state->bound; }

private:
    struct State {
        explicit State(qsizetype b) : bound(b) {}
        qsizetype bound;
        std::deque<T> items; // no relocation as it grows
        std::exception_ptr error;
        bool finished = false;
        bool dropped = false;
        bool wakeScheduled = false;
        std::shared_ptr<Waker> waiter;
    };

    static void scheduleWake(const std::shared_ptr<State>& state)
    {
        if (state->wakeScheduled || !state->waiter) return;
        state->wakeScheduled = true;
        QTimer::singleShot(0, [weak = std::weak_ptr<State>(state)] {
            const std::shared_ptr<State> strong = weak.lock();
            if (!strong) return;
            strong->wakeScheduled = false;
            if (auto waiter = std::exchange(strong->waiter, {})) waiter->wake();
        });
    }

    std::shared_ptr<State> m_state;
};

} // namespace tolvane
