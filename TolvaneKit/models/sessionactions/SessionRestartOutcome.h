#pragma once
// The result of one restart request, and the record of a restart the server
// refused because the session was working.

#include <QtCore/QString>

#include <optional>
#include <variant>

namespace tolvane {

struct SessionRestartOutcome {
    /// Running again, with the CLI versions before and after.
    struct Resumed {
        std::optional<QString> oldVersion;
        std::optional<QString> newVersion;
        bool operator==(const Resumed&) const = default;
    };
    /// The restart failed; the text says why.
    struct Failed {
        QString text;
        bool operator==(const Failed&) const = default;
    };
    /// Started again but still loading a large conversation.
    struct StillStarting {
        bool operator==(const StillStarting&) const = default;
    };
    /// Refused because the session is working; nothing was stopped.
    struct Busy {
        bool operator==(const Busy&) const = default;
    };

    std::variant<Resumed, Failed, StillStarting, Busy> value;

    /// What the session action performer shows: "<title> is back",
    /// "Restart failed: <text>", "Still starting <title> — big conversation";
    /// none for `Busy`, which opens the busy confirmation instead.
    std::optional<QString> notice(const QString& title) const;

    bool operator==(const SessionRestartOutcome&) const = default;
};

struct SessionRestartBusy {
    QString machine;
    QString cli;
    QString id;
    /// The refused restart was an update-and-restart.
    bool update = false;

    /// The prompt of the confirmation that repeats the restart with force.
    static QString question()
    {
        return QStringLiteral("Restart anyway? This stops whatever the session is doing right now.");
    }

    bool operator==(const SessionRestartBusy&) const = default;
};

} // namespace tolvane
