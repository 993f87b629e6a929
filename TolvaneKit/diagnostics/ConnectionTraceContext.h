#pragma once
// The one process-wide current connection trace id. While an id is current,
// every request the API client builds carries it in the "X-TN-Trace" header.
//
// The id is one value for the whole process, not one per thread: setting it
// replaces whatever trace was current. All access goes through one lock, held
// only to read or write the id.

#include <QtCore/QString>

#include <optional>
#include <utility>

namespace tolvane::ConnectionTraceContext {

/// The request header that carries the current trace id.
inline constexpr const char* headerName = "X-TN-Trace";

/// Sets the current trace id, or clears it with nothing.
void set(std::optional<QString> id);

/// The current trace id; nothing when no trace is current.
std::optional<QString> currentTraceId();

/// Sets the current id and returns the previous one, in one step.
std::optional<QString> exchange(std::optional<QString> id);

/// Runs `body` with `id` as the current trace id and then puts the previous id
/// back, also when `body` throws; returns `body`'s result. The lock is not
/// held while `body` runs, so the id is not private to it: another thread's
/// change meanwhile is overwritten by the restore. `body` runs synchronously.
template <class Body> decltype(auto) withTrace(const QString& id, Body&& body)
{
    struct Restore {
        std::optional<QString> saved;
        ~Restore() { set(std::move(saved)); }
    } restore{exchange(id)};
    return std::forward<Body>(body)();
}

} // namespace tolvane::ConnectionTraceContext
