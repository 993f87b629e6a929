#pragma once
// One machine of the owner's fleet as GET "/api/home/machines" lists it.
//
// Reading is lenient: only a row without a string "id" fails. Every other
// member that is missing, null or of another JSON type takes its fallback
// (a fractional number counts as unreadable; so does a list with a non-string
// element), so one odd member never loses the row.

#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/machines/MachineOS.h"

#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct MachineRow {
    MachineID id;
    QString name;
    QString shortName;
    MachineOS os = MachineOS::unknown;
    QString icon;
    qint64 sortOrder = 0;
    bool builtin = false;
    bool local = false;
    /// "pending" and "removed" keep a machine out of the ready lists.
    std::optional<QString> state;
    std::optional<bool> online;
    std::optional<qint64> latencyMs;
    std::optional<QString> healthError;
    /// Absent means "no list" (see `has`); an empty set is a present, empty list.
    std::optional<QSet<QString>> capabilities;
    QStringList installedClis;
    /// Always false for "server".
    bool disconnected = false;
    /// Always absent for "server".
    std::optional<QString> disconnectedAt;
    /// The "reason" text of the "offlineReason" object.
    std::optional<QString> offlineReason;

    MachineRow() = default;
    /// Every field in order. An absent `name` is the raw key; an absent
    /// `shortName` the first 12 characters of the name. For "server",
    /// `disconnected` is false and `disconnectedAt` absent whatever is given.
    MachineRow(MachineID id, std::optional<QString> name, std::optional<QString> shortName, MachineOS os,
               QString icon, qint64 sortOrder, bool builtin, bool local, std::optional<QString> state = {},
               std::optional<bool> online = {}, std::optional<qint64> latencyMs = {},
               std::optional<QString> healthError = {}, std::optional<QSet<QString>> capabilities = {},
               QStringList installedClis = {}, bool disconnected = false,
               std::optional<QString> disconnectedAt = {}, std::optional<QString> offlineReason = {});

    static MachineRow fromJson(const QJsonValue& value, const QString& path);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static MachineRow readNode(Node& node);

    /// With a capability list, whether it holds `capability`; without one,
    /// true exactly for "sessions" and "terminal".
    bool has(const QString& capability) const;
    /// Whether the machine's sessions are polled: the list holds "sessions",
    /// or there is no list.
    bool polledForSessions() const { return has(QStringLiteral("sessions")); }
    /// State absent, or neither "pending" nor "removed" (case-sensitive).
    bool isReady() const;
    /// False for "server"; otherwise `disconnected`.
    bool isDisconnected() const { return !id.isServer() && disconnected; }
    /// The symbol name of the machine's picture, by `os`.
    QString symbolName() const;

    /// The short name a name gets when none is given: its first 12 characters.
    static QString defaultShortName(const QString& name);
    /// The picture of a machine by OS: linux "server.rack", macos
    /// "desktopcomputer", windows "laptopcomputer", unknown "server.rack" when
    /// local, else "desktopcomputer".
    static QString symbolName(MachineOS os, bool local);

    friend bool operator==(const MachineRow&, const MachineRow&) = default;
};

} // namespace tolvane
