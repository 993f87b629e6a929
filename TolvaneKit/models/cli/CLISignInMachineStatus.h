#pragma once
// The sign-in states of all CLIs of one machine
// ("/api/home/cli-sign-in/status?machine=<key>").

#include "TolvaneKit/models/cli/CLISignInStatus.h"

#include <QtCore/QMap>

namespace tolvane {

struct CLISignInMachineStatus {
    /// The server's last known map, read only to stand in for an empty one.
    struct Cached {
        std::optional<QMap<QString, CLISignInStatus>> clis;

        /// Fails only when the value is not an object; a "clis" that does
        /// not decode is absent.
        static Cached fromJson(const QJsonValue& value, const QString& path);
    };

    bool ok = true;
    std::optional<QString> reason;
    /// The server is re-checking this machine's CLIs.
    bool refreshing = false;
    /// CLI id -> state.
    QMap<QString, CLISignInStatus> clis;

    /// Lenient, except that a present "ok" that is not a bool fails, as does a
    /// value that is not an object. `clis` is the
    /// answer's map when it decodes and is not empty, else the cached map,
    /// else empty. One entry that is not an object fails its whole map.
    static CLISignInMachineStatus fromJson(const QJsonValue& value, const QString& path = {});
    /// The same, read straight from an answer body; throws JsonError.
    static CLISignInMachineStatus fromBytes(const QByteArray& bytes);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static CLISignInMachineStatus readNode(Node& node);

    friend bool operator==(const CLISignInMachineStatus&, const CLISignInMachineStatus&) = default;
};

} // namespace tolvane
