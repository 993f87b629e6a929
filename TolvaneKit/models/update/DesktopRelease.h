#pragma once
// The desktop release manifest the home server offers at
// "/api/home/desktop-release?platform=mac": which build, where its artifact
// is, the artifact's SHA-256 and size, the identity the artifact must carry
// and an Ed25519 signature over the canonical form of those fields.
//
// Decoding is strict: "ok", "published" (booleans) and "platform" (text) are
// required; every other member may be missing or null, and a member of any
// other type fails the whole manifest. Unknown members are ignored.

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct DesktopRelease {
    bool ok = false;
    bool published = false;
    QString platform;
    std::optional<QString> message;
    std::optional<QString> version;
    std::optional<QString> artifactUrl;
    std::optional<QString> sha256;
    std::optional<QString> bundleId;
    std::optional<QString> teamId;
    std::optional<QString> signing;
    std::optional<qint64> size;
    std::optional<QString> publishedAt;
    std::optional<QString> signature;

    static DesktopRelease fromJson(const QJsonValue& value, const QString& path = {});
    static DesktopRelease fromBytes(const QByteArray& bytes);

    /// The last non-empty "+"-separated piece of `version` as a decimal
    /// integer (optional leading minus, ASCII digits, 64-bit); none otherwise.
    std::optional<qint64> buildNumber() const;

    bool operator==(const DesktopRelease&) const = default;
};

} // namespace tolvane
