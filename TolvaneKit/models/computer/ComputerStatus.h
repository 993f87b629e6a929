#pragma once
// The Computer service's status: the answer of GET "/api/home/computer/status"
// and, derived from it, one status per slot. Decoded strictly: a value of the
// wrong JSON type anywhere, a slot entry without "slot" or an exit node
// without "healthy" fails the whole answer (`JsonError`). Decoding puts in no
// default; "off", "none" and a limit of 3 live in the derived members. Words
// the application does not know are kept as sent.

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

/// One agent session. The id is read from "id", else from "sessionId", and
/// always written as "id".
struct ComputerAgent {
    std::optional<QString> machine;
    std::optional<QString> cli;
    std::optional<QString> id;
    std::optional<QString> title;

    static ComputerAgent fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    /// The agent as a take-control request sends it: no title.
    QJsonObject toJsonWithoutTitle() const;
    friend bool operator==(const ComputerAgent&, const ComputerAgent&) = default;
};

struct ComputerExitNode {
    std::optional<QString> name;
    bool healthy = false;
    std::optional<QString> reason;
    std::optional<QString> publicIp;
    std::optional<QString> loginUrl;

    static ComputerExitNode fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    friend bool operator==(const ComputerExitNode&, const ComputerExitNode&) = default;
};

struct ComputerNeedsHuman {
    std::optional<QString> kind;
    std::optional<QString> note;
    std::optional<qint64> count;

    static ComputerNeedsHuman fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    friend bool operator==(const ComputerNeedsHuman&, const ComputerNeedsHuman&) = default;
};

struct ComputerLease {
    std::optional<ComputerAgent> agent;

    static ComputerLease fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    friend bool operator==(const ComputerLease&, const ComputerLease&) = default;
};

struct ComputerSlotStatus;

struct ComputerStatus {
    std::optional<bool> ok;
    std::optional<QString> state;
    std::optional<QString> controller;
    std::optional<ComputerAgent> agent;
    std::optional<ComputerExitNode> exitNode;
    std::optional<bool> networkReady;
    std::optional<QString> networkBlockReason;
    std::optional<QString> route;
    std::optional<QString> homeReason;
    std::optional<QString> viewerUrl;
    std::optional<qint64> memoryMb;
    std::optional<qint64> memoryLimitMb;
    std::optional<QList<ComputerSlotStatus>> computers;
    std::optional<qint64> limit;
    std::optional<QList<qint64>> keepWarm;
    std::optional<qint64> slot;
    std::optional<ComputerNeedsHuman> needsHuman;
    std::optional<ComputerLease> lease;
    std::optional<ComputerAgent> pausedAgent;

    static ComputerStatus fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    /// `state`, or "off".
    QString stateWord() const;
    /// `controller`, or "none".
    QString controllerWord() const;
    /// `computers` is present and not empty.
    bool isPool() const;
    /// `limit`, or 3; a present value is returned as sent.
    qint64 poolLimit() const;
    /// Empty unless `ok` is true; one status per entry of `computers`; else
    /// one status for slot 1 (a copy of the answer).
    QList<ComputerStatus> slotStatuses() const;
    /// The first of `slotStatuses` whose slot (absent: 1) is `slot`.
    std::optional<ComputerStatus> status(qint64 slot) const;
    /// The slot number, counting an absent one as 1.
    qint64 slotNumber() const { return slot.value_or(1); }

    friend bool operator==(const ComputerStatus&, const ComputerStatus&);
};

struct ComputerSlotStatus {
    qint64 slot = 1;
    std::optional<QString> state;
    std::optional<QString> controller;
    std::optional<ComputerAgent> agent;
    std::optional<ComputerLease> lease;
    std::optional<ComputerNeedsHuman> needsHuman;
    std::optional<ComputerExitNode> exitNode;
    std::optional<bool> networkReady;
    std::optional<QString> networkBlockReason;
    std::optional<QString> route;
    std::optional<QString> homeReason;
    std::optional<QString> viewerPath;
    std::optional<qint64> memoryMb;
    std::optional<qint64> memoryLimitMb;
    std::optional<ComputerAgent> pausedAgent;

    static ComputerSlotStatus fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    /// The entry as a status of its own (agent falls back to the lease's).
    ComputerStatus asStatus() const;
    friend bool operator==(const ComputerSlotStatus&, const ComputerSlotStatus&) = default;
};

/// The focused element of a slot's remote page: whether it accepts typing,
/// and the kind of field as the server names it.
struct ComputerTypingFocusEvent {
    bool editable = false;
    std::optional<QString> kind;
    friend bool operator==(const ComputerTypingFocusEvent&, const ComputerTypingFocusEvent&) = default;
};

} // namespace tolvane
