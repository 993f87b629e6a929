#pragma once
// A development override of the session cookie, read from "dev-secrets.json"
// beside the executable. Only debug builds look for it; release builds have
// no such resource and every lookup answers nothing.

#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct DevSecrets {
    QString baseURL; // decoded, not used
    QString cookie;

    /// Both keys required; nothing when the file is unreadable or does not decode.
    static std::optional<DevSecrets> load(const QString& path);
    /// The development resource of this build, or nothing (always nothing in
    /// release builds).
    static std::optional<DevSecrets> loadFromBundle();
    /// Where debug builds look for the resource (default: beside the executable).
    static QString bundleFile();
    static void setBundleFile(const QString& path);

    bool operator==(const DevSecrets&) const = default;
};

} // namespace tolvane
