#pragma once
// The identity of one machine of the fleet: the raw machine key the home
// server issues ("server" is the home server itself). Pure value: equality,
// hashing, ordering and JSON coding use the raw key alone, exactly as given.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <compare>
#include <optional>

namespace tolvane {

struct MachineID {
    QString rawValue;

    MachineID() = default;
    explicit MachineID(QString raw) : rawValue(std::move(raw)) {}

    /// The home server itself.
    static MachineID server() { return MachineID(QStringLiteral("server")); }
    /// The key under which this computer's own tmux sessions are addressed.
    static MachineID mac() { return MachineID(QStringLiteral("mac")); }

    const QString& id() const { return rawValue; }
    const QString& description() const { return rawValue; }

    /// True exactly for the key "server" (case-sensitive).
    bool isServer() const { return rawValue == QLatin1String("server"); }
    /// Absent for the home server, otherwise this id.
    std::optional<MachineID> homeMachine() const;

    // Names and picture, read from the process-wide machine list at the
    // moment of the call (any thread; nothing is kept). Without a row: the
    // raw key. These are defined with that list in the registry snapshot
    // (stores/machines); models read a `MachineDirectory` they are handed.
    QString displayName() const;
    QString shortName() const;
    /// The symbol image of the machine's picture (by its row's OS); without a
    /// row "server.rack" for "server", else "desktopcomputer".
    QString symbolName() const;
    /// "This Mac" for the machine taken to be this computer (the registry's
    /// first ready machine, other than "server", that runs the host's OS),
    /// otherwise the machine's name.
    QString nameOnThisMac() const;

    /// A JSON string gives its text; any other JSON value gives the empty key
    /// (never an error).
    static MachineID fromJson(const QJsonValue& value, const QString& path);
    QJsonValue toJson() const { return QJsonValue(rawValue); }

    friend bool operator==(const MachineID& a, const MachineID& b) { return a.rawValue == b.rawValue; }
    /// Unicode code-point order of the raw keys.
    friend std::strong_ordering operator<=>(const MachineID& a, const MachineID& b);
};

size_t qHash(const MachineID& id, size_t seed = 0) noexcept;

/// Compares two texts by Unicode code points (not UTF-16 code units).
std::strong_ordering compareCodePoints(QStringView a, QStringView b);

} // namespace tolvane
