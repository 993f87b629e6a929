/*
 * Keeps one optional id behind one mutex and lets callers replace it, copy it out, or swap it for
 * another.
 */
#include "TolvaneKit/diagnostics/ConnectionTraceContext.h"

#include <mutex>

namespace tolvane::ConnectionTraceContext {

namespace {

struct State {
    std::mutex lock;
    std::optional<QString> current;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void set(std::optional<QString> id)
{
    State& s = state();
    std::lock_guard guard(s.lock);
    s.current = std::move(id);
}

std::optional<QString> currentTraceId()
{
    State& s = state();
    std::lock_guard guard(s.lock);
    return s.current;
}

std::optional<QString> exchange(std::optional<QString> id)
{
    State& s = state();
    std::lock_guard guard(s.lock);
    // After the swap the parameter holds the previous id; reading and replacing under one lock
    // leaves no gap for another thread's set().
    std::swap(s.current, id);
    return id;
}

} // namespace tolvane::ConnectionTraceContext
