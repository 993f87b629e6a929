#pragma once
// Work the process needs soon but not for its first screen (watching the
// system's network, for one): while the start holds it, it waits; when the
// start lets go (the window shows its first rows, or gave up waiting for
// them), it runs in the order it was asked for. Outside a held start (tests,
// tools, any later call) work runs at once. Main thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <utility>

namespace tolvane::StartupWork {

namespace detail {

struct Item {
    QPointer<QObject> context;
    std::function<void()> work;
};

struct State {
    bool held = false;
    QList<Item> waiting;
};

/// The process's one state (an inline function's static: one copy per program).
inline State& state()
{
    static State held;
    return held;
}

} // namespace detail

/// Runs `work` now, or once the start lets go while it holds; never when
/// `context` is gone by then. Without a context or a function, nothing.
inline void afterFirstScreen(QObject* context, std::function<void()> work)
{
    if (!work || !context) return;
    detail::State& state = detail::state();
    if (state.held) {
        state.waiting.append(detail::Item{QPointer<QObject>(context), std::move(work)});
        return;
    }
    work();
}

/// From now on, work waits for `release`.
inline void hold()
{
    detail::state().held = true;
}

/// Runs the work that waited and lets later work run at once (work asked for
/// while this runs runs at once); a second call does nothing.
inline void release()
{
    detail::State& state = detail::state();
    if (!state.held) return;
    state.held = false;
    const QList<detail::Item> waiting = std::exchange(state.waiting, {});
    for (const detail::Item& item : waiting)
        if (item.context) item.work();
}

/// Whether work waits now.
inline bool held()
{
    return detail::state().held;
}

} // namespace tolvane::StartupWork
