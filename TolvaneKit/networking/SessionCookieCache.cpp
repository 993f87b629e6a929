/*
 * Keeps one cookie and its generation behind a mutex. A slow reader takes a snapshot, does its
 * work unlocked and stores through writeIfGeneration, which refuses if anything moved the
 * generation meanwhile.
 */
#include "TolvaneKit/networking/SessionCookieCache.h"

#include <mutex>

namespace tolvane::SessionCookieCache {

namespace {

struct State {
    std::mutex lock;
    std::optional<QString> value;
    quint64 generation = 0;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

Snapshot snapshot()
{
    State& s = state();
    std::lock_guard guard(s.lock);
    // Both fields are copied under one lock, so the pair belongs together.
    return Snapshot{s.value, s.generation};
}

std::optional<QString> read()
{
    State& s = state();
    std::lock_guard guard(s.lock);
    return s.value;
}

void write(const std::optional<QString>& value)
{
    State& s = state();
    std::lock_guard guard(s.lock);
    s.value = value;
    ++s.generation;
}

bool writeIfGeneration(const std::optional<QString>& value, quint64 generation)
{
    State& s = state();
    std::lock_guard guard(s.lock);
    // Compared under the same lock as the store, so no write can slip in between.
    if (s.generation != generation) return false;
    s.value = value;
    ++s.generation;
    return true;
}

void clearIfMatching(const QString& cookie)
{
    State& s = state();
    std::lock_guard guard(s.lock);
    if (s.value && *s.value == cookie) s.value.reset();
    // Moves on even without a match, so a keychain read begun before the rejection cannot store
    // its result.
    ++s.generation;
}

std::optional<QString> clearReturningPrevious()
{
    State& s = state();
    std::lock_guard guard(s.lock);
    std::optional<QString> previous = std::move(s.value);
    // Moving from an optional leaves it engaged, so it must be reset to count as empty.
    s.value.reset();
    ++s.generation;
    return previous;
}

} // namespace tolvane::SessionCookieCache
