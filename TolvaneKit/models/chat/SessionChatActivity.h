#pragma once
// One chat activity reading of a session: whether its agent works, idles or
// waits, with the server's label and phrase and the window in which the
// reading holds. Only read, never written.

#include <QtCore/QDateTime>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionChatActivity {
    enum class State { working, idle, waiting, waiting_on_helpers, unknown, disconnected, error };
    static QString toString(State state);
    /// One of the seven raw values, else `unknown`.
    static State fromString(const QString& raw);

    State state = State::idle;
    QString label = QStringLiteral("Ready");
    std::optional<QString> phrase;
    QString source = QStringLiteral("none");
    QString observedAt;
    QString expiresAt;
    std::optional<qint64> helperCount;

    /// A placeholder reading of state `unknown`, source "none", empty times.
    static SessionChatActivity placeholder(const QString& label, State state = State::unknown);
    /// "Activity status unavailable": what a stale busy reading shows.
    static SessionChatActivity unavailable();
    /// "Checking activity…" and "Activity paused" (the polling store's readings).
    static SessionChatActivity checking();
    static SessionChatActivity paused();

    /// The trimmed phrase when not empty, else the label; control and format
    /// characters removed; at most 180 Unicode scalars.
    QString displayText() const;
    /// The reading as it may be shown at `now`: a busy or waiting reading that
    /// is stale by the server's window or by the time it was received becomes
    /// the unavailable reading.
    SessionChatActivity current(const QDateTime& now, const QDateTime& receivedAt) const;

    static SessionChatActivity fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const SessionChatActivity&) const = default;
};

} // namespace tolvane
