#pragma once
// The continuity state of one session as the home server reports it in its
// continuity status: reopened after a machine restart, waiting for a CLI
// update, and so on. Read from JSON, never written by the application.

#include "TolvaneKit/models/organizer/SessionType.h"

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct ContinuitySessionState {
    /// `other` carries a state text this client does not know.
    enum class Kind { reconnecting, restored, failed, updatePending, updated, other };
    struct State {
        Kind kind = Kind::other;
        QString otherText;
        /// "reconnecting", "restored", "failed", "update_pending", "updated";
        /// any other text (compared exactly) is `other` with that text.
        static State fromString(const QString& raw);
        bool operator==(const State&) const = default;
    };

    QString machine;
    QString cli;
    QString id;
    std::optional<QString> title;
    std::optional<SessionType> type;
    State state;
    std::optional<QString> reason;
    std::optional<QString> reasonText;
    bool startFresh = false;
    std::optional<QString> cwd;
    std::optional<QString> eventId;
    std::optional<QString> detail;
    std::optional<QString> queueState;
    std::optional<QString> waitReason;
    bool manualQueued = false;
    std::optional<QString> fromVersion;
    std::optional<QString> toVersion;
    std::optional<bool> autoUpdate;

    /// "machine", "cli", "id", "state" required text; a "type" that is not a
    /// session type reads as none; any other present key of the wrong JSON
    /// type fails the record.
    static ContinuitySessionState fromJson(const QJsonValue& value, const QString& path);
    /// A state with only the fields the rail reads (tests and fixtures).
    static ContinuitySessionState make(Kind kind, std::optional<QString> queueState = std::nullopt,
                                       bool manualQueued = false);

    /// "machine|cli|id", not escaped.
    QString key() const;

    bool operator==(const ContinuitySessionState&) const = default;
};

} // namespace tolvane
