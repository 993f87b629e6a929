#pragma once
// One CLI on one machine: what a sign-in is about, what the sign-in screens
// open and what settings links and notifications turn into.

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

namespace tolvane {

struct CLISignInTarget {
    QString machine;
    QString cli;

    /// "machine/cli".
    QString id() const { return machine + QLatin1Char('/') + cli; }

    /// Strict: "machine" and "cli" required text.
    static CLISignInTarget fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;

    // The rules over a list of ready machine keys and row names that the
    // caller reads from the machine registry (its snapshot's ordered ids and
    // rows); nothing here reads a process-wide store.

    /// The target of a settings link ("tolvane://settings/cli/<machine>/<cli>"
    /// or a web address holding "#settings/cli/<machine>/<cli>"): exactly two
    /// path pieces, a ready machine, a CLI id of 1-40 of [a-z0-9_-].
    static std::optional<CLISignInTarget> fromLink(const QString& link, const QStringList& machines);
    /// The target of a notification's user info: its "link" or "url" settings
    /// link first; else, for id "cli-sign-in" or kind "signed_out", its
    /// "machine" (a ready machine) and non-empty "cli" text.
    static std::optional<CLISignInTarget> fromPushUserInfo(const QVariantMap& userInfo, const QStringList& machines);

    /// Machine key -> display name for every ready machine; the key itself
    /// when the registry has no row name for it.
    static QHash<QString, QString> machineNames(
        const QStringList& machines, const std::function<std::optional<QString>(const QString&)>& rowName);
    /// The machine's display name, or its raw key when the map has none.
    QString machineLabel(const QHash<QString, QString>& machineNames) const;

    friend bool operator==(const CLISignInTarget&, const CLISignInTarget&) = default;
};

size_t qHash(const CLISignInTarget& target, size_t seed = 0);

} // namespace tolvane
