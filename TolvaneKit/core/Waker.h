#pragma once
// A one-shot wake-up that a coroutine can await (`co_await waker.wait()`) and anyone on the same
// thread can fire. `wake()` resumes the waiting coroutine synchronously, so a
// ManualClock's `advance` runs woken work before it returns.

#include <coroutine>
#include <utility>

namespace tolvane {

class Waker {
public:
    Waker() = default;
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    bool isWoken() const { return m_woken; }
    void wake()
    {
        if (m_woken) return;
        m_woken = true;
        if (auto handle = std::exchange(m_handle, {})) handle.resume();
    }

    struct Awaiter {
        Waker* waker;
        bool await_ready() const noexcept { return waker->m_woken; }
        void await_suspend(std::coroutine_handle<> handle) const noexcept { waker->m_handle = handle; }
        void await_resume() const noexcept {}
    };
    /// `co_await waker.wait();`
    Awaiter wait() { return Awaiter{this}; }

private:
    bool m_woken = false;
    std::coroutine_handle<> m_handle;
};

} // namespace tolvane
