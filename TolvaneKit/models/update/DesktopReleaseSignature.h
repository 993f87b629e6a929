#pragma once
// Whether a release manifest may be trusted: the twelve shape tests, the
// canonical byte string the signature covers and the Ed25519 verification
// against the release keys built into this program.
//
// The keys and the expected team identifier are build settings
// (TOLVANE_RELEASE_PUBLIC_KEY, TOLVANE_RELEASE_TEAM_ID); a debug build also
// trusts the development key TOLVANE_DEV_RELEASE_PUBLIC_KEY, which signs the
// stand-in server's demo release. Nothing at run time can change them.

#include "TolvaneKit/models/update/DesktopRelease.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane::DesktopReleaseSignature {

inline constexpr const char* expectedPlatform = "mac";
inline constexpr const char* expectedBundleId = "com.drovanix.tolvane.desktop";
inline constexpr const char* expectedSigning = "Tolvane Ed25519 release signature";
inline constexpr qint64 minimumSize = 1024;

/// The code-signing team identifier a release must name (a build setting).
QString expectedTeamId();

/// The release-signing public key: 32 raw bytes (decoded once).
const QByteArray& publicKey();
/// Every key that can make a release trusted: the release key, and in a
/// debug build the development key after it.
const QList<QByteArray>& trustedKeys();

/// Which shape test a manifest fails first (1-12), or none when it passes
/// them all.
std::optional<int> firstFailedShapeTest(const DesktopRelease& release);
inline bool hasTrustedManifestShape(const DesktopRelease& release) { return !firstFailedShapeTest(release); }

/// One value as a lone JSON string literal: quotation mark and reverse
/// solidus escaped, \b \f \n \r \t, other controls as \u00XX, the solidus
/// bare, everything else as its UTF-8 bytes.
QByteArray jsonString(const QString& value);

/// The nine signed members in key order without white space; none when one
/// of them is absent.
std::optional<QByteArray> canonicalPayload(const DesktopRelease& release);

/// Standard padded base64 with nothing ignored; none for any other text.
std::optional<QByteArray> decodeSignature(const QString& text);

/// Pure Ed25519 of `signature` over `message` with the raw 32-byte `key`.
/// False for a signature that is not 64 bytes, a key that is not a usable
/// Ed25519 key, or a failed verification.
bool verifyEd25519(const QByteArray& message, const QByteArray& signature, const QByteArray& key);

/// The whole trust test in its order: shape, signature present and
/// decodable, payload, a trusted key verifying it, a build number.
bool isTrusted(const DesktopRelease& release);

} // namespace tolvane::DesktopReleaseSignature
