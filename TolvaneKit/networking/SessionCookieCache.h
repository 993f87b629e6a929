#pragma once
// The process-wide copy of the session cookie ("cli_session" value) with a
// generation counter that every write or clear moves on, so that a slow
// keychain read never puts back a cookie that was replaced or cleared after
// the read began. One lock guards both fields; nothing else is done under it.

#include <QtCore/QString>

#include <optional>

namespace tolvane::SessionCookieCache {

struct Snapshot {
    std::optional<QString> value;
    quint64 generation = 0;
};

Snapshot snapshot();
std::optional<QString> read();
/// Stores `value` (or clears with nothing) and moves the generation on.
void write(const std::optional<QString>& value);
/// Stores only when the generation still equals `generation`; returns whether it stored.
bool writeIfGeneration(const std::optional<QString>& value, quint64 generation);
/// Clears the value when it equals `cookie`; moves the generation on in every case.
void clearIfMatching(const QString& cookie);
/// Clears the value, moves the generation on, and returns the value held before.
std::optional<QString> clearReturningPrevious();

} // namespace tolvane::SessionCookieCache
