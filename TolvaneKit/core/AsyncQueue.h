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
// - `cancelNow` is the one exception to resuming from the event loop: an
//   owner that is going away (and may never see the event loop again) ends
//   the reader inside the call, so its coroutine frame is freed with it.
// Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Waker.h"

#include <QtCore/QTimer>

#include <qcoro/qcorotask.h>

#include <array>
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
        s.clear();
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
        state->settle();
        while (!state->dropped && state->count == 0 && !state->finished) {
            auto waiter = std::make_shared<Waker>();
            state->waiter = waiter;
            co_await waiter->wait();
        }
        if (state->dropped) throw CancelledError();
        if (state->count > 0) {
            // Moved straight from its slot into the result; the slot is
            // emptied by the next call or push.
            std::optional<T>& slot = state->takeFront();
            co_return std::move(slot);
        }
        if (state->error) std::rethrow_exception(state->error);
        co_return std::nullopt;
    }

    /// Queues `value` unless the queue is full or ended.
    Push push(T&& value) { return emplace(std::move(value)); }
    Push push(const T& value) { return emplace(value); }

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
    void clear() { m_state->clear(); }

    /// Ends the queue as cancelled, drops what is queued and resumes a
    /// waiting reader now, inside this call: its `next()` throws
    /// CancelledError. The reader may destroy the queue (and its owner)
    /// before this returns; nothing of either is read after the resumption.
    void cancelNow()
    {
        const std::shared_ptr<State> state = m_state;
        state->dropped = true;
        state->clear();
        state->finished = true;
        if (const std::shared_ptr<Waker> waiter = std::exchange(state->waiter, {})) waiter->wake();
    }

    bool isFinished() const { return m_state->finished; }
    qsizetype size() const { return m_state->count; }
    qsizetype bound() const { return m_state->bound; }

private:
    // The values wait in chunks of slots: a chunk is taken when the last one
    // fills and let go once the reader has emptied it, and one emptied chunk
    // is kept for the next, so queueing allocates once per chunk and memory
    // follows what is queued.
    static constexpr qsizetype kChunkSlots = 16;
    struct Chunk {
        std::array<std::optional<T>, kChunkSlots> cells;
    };

    struct State {
        explicit State(qsizetype b) : bound(b) {}
        qsizetype bound;
        std::deque<std::unique_ptr<Chunk>> chunks;
        std::unique_ptr<Chunk> spare;
        qsizetype head = 0;  // the oldest value's slot in the first chunk
        qsizetype count = 0; // values queued
        std::optional<T>* taken = nullptr; // the slot the reader took its last value from
        std::exception_ptr error;
        bool finished = false;
        bool dropped = false;
        bool wakeScheduled = false;
        std::shared_ptr<Waker> waiter;

        /// Empties the slot of the value taken last, and lets its chunk go
        /// when that was the chunk's last slot.
        void settle()
        {
            if (!taken) return;
            std::exchange(taken, nullptr)->reset();
            if (head < kChunkSlots) return;
            head = 0;
            std::unique_ptr<Chunk> emptied = std::move(chunks.front());
            chunks.pop_front();
            if (!spare) spare = std::move(emptied);
        }
        /// The oldest value's slot; it stays filled until `settle`.
        std::optional<T>& takeFront()
        {
            std::optional<T>& slot = chunks.front()->cells[size_t(head)];
            ++head;
            --count;
            taken = &slot;
            return slot;
        }
        template <typename V> void pushBack(V&& value)
        {
            settle();
            const qsizetype at = head + count;
            if (at / kChunkSlots == qsizetype(chunks.size()))
                chunks.push_back(spare ? std::move(spare) : std::make_unique<Chunk>());
            chunks[size_t(at / kChunkSlots)]->cells[size_t(at % kChunkSlots)].emplace(std::forward<V>(value));
            ++count;
        }
        void clear()
        {
            chunks.clear();
            head = 0;
            count = 0;
            taken = nullptr;
        }
    };

    template <typename V> Push emplace(V&& value)
    {
        State& s = *m_state;
        if (s.finished) return Push::ended;
        if (s.count >= s.bound) return Push::full;
        s.pushBack(std::forward<V>(value));
        scheduleWake(m_state);
        return Push::queued;
    }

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
