#pragma once
// Demo routes of the desktop's self-update and error inbox:
//   GET  "/api/home/desktop-release?platform=mac"  the release manifest of the chosen offer:
//        "next" (default: 1.5.0+313, signed with the development release key), "current"
//        (1.4.0+312), "tampered" (313 with a digest that was not signed) or "unpublished";
//   POST "/api/homesim/desktop-release/offer" {"offer": "...", "artifact": "ok" | "401" |
//        "404" | "short"} chooses them;
//   GET  "/api/home/desktop-release/artifact?platform=mac&version=<v>"  the artifact zip
//        (built with `zip` on first use: the install tree and its "release.json"); the
//        "artifact" choice answers 401, 404 or a body one byte short instead;
//   GET  "/api/home/errors/summary" and "/api/home/errors/groups?app=<name>&status=…"  the
//        demo error inbox from homesim/fixtures/errors/.
// The development key's private half lives here and in the tests only; the app trusts its
// public half in debug builds alone.

#include "homesim/demo/DraftsDemo.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace tolvane::homesim {

struct DesktopUpdateArtifact {
    QString path;
    QString sha256; // lower-case hex
    qint64 size = 0;
};

namespace DesktopUpdateDemo {

inline constexpr const char* bundleId = "com.drovanix.tolvane.desktop";
inline constexpr const char* teamId = "DRVX7T4L2Q";
inline constexpr const char* signing = "Tolvane Ed25519 release signature";

/// Builds "Tolvane-<build>.zip" in `folder`: "release.json" naming `bundle` and `team`,
/// and "tolvane-desktop" (a copy of this computer's `true` program). Empty path on failure.
DesktopUpdateArtifact buildArtifact(const QString& folder, const QString& version, const QString& bundle,
                                    const QString& team);
/// The canonical signed form of a manifest's nine members (as the app forms it).
QByteArray canonicalPayload(const QJsonObject& manifest);
/// Base64 of the development key's Ed25519 signature over `payload`.
QString signWithDevelopmentKey(const QByteArray& payload);
/// A published manifest for `version` served from `origin`, signed with the development key.
QJsonObject signedManifest(const QString& origin, const QString& version, const DesktopUpdateArtifact& artifact);

} // namespace DesktopUpdateDemo

void installDesktopUpdateDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
