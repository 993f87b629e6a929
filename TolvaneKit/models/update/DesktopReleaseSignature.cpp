// The trust anchors and the shape test; the payload and the Ed25519
// primitive are in DesktopReleaseSignaturePayload.cpp.
#include "TolvaneKit/models/update/DesktopReleaseSignature.h"

#include "TolvaneKit/networking/EndpointContract.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>


#ifndef TOLVANE_RELEASE_PUBLIC_KEY
#error "TOLVANE_RELEASE_PUBLIC_KEY must be set by the build"
#endif
#ifndef TOLVANE_RELEASE_TEAM_ID
#error "TOLVANE_RELEASE_TEAM_ID must be set by the build"
#endif

namespace tolvane::DesktopReleaseSignature {

namespace {

// Turns a build setting into a raw key. Bad base64 or a length other than 32 bytes gives an empty
// array, which `isTrusted` passes over, so a malformed setting adds no trusted key.
QByteArray desktopReleaseKeyBytes(const char* base64)
{
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray(base64), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 32 ? decoded.decoded : QByteArray();
}


} // namespace

QString expectedTeamId()
{
    return QStringLiteral(TOLVANE_RELEASE_TEAM_ID);
}

const QByteArray& publicKey()
{
    // A function-local static is initialised once, even with several threads, and the returned
    // reference stays valid while the program runs.
    static const QByteArray key = desktopReleaseKeyBytes(TOLVANE_RELEASE_PUBLIC_KEY);
    return key;
}

const QList<QByteArray>& trustedKeys()
{
    static const QList<QByteArray> keys = [] {
        QList<QByteArray> out{publicKey()};
#if defined(TOLVANE_DEBUG_BUILD) && defined(TOLVANE_DEV_RELEASE_PUBLIC_KEY)
        // Compiled in only when both macros are defined; in other builds the list holds the
        // release key alone.
        out.append(desktopReleaseKeyBytes(TOLVANE_DEV_RELEASE_PUBLIC_KEY));
#endif
        return out;
    }();
    return keys;
}

// The first failure ends the tests, so their order decides which number is reported. An absent
// platform identity member fails too, since an empty optional is unequal to any value.
std::optional<int> firstFailedShapeTest(const DesktopRelease& r)
{
    static const QRegularExpression digest(QStringLiteral("^[a-fA-F0-9]{64}$"));
    static const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"));
    if (!r.ok || !r.published) return 1;
    if (r.platform != QLatin1String(expectedPlatform)) return 2;
    if (r.bundleId != QString::fromLatin1(expectedBundleId)) return 3;
    if (r.teamId != expectedTeamId()) return 4;
    if (r.signing != QString::fromLatin1(expectedSigning)) return 5;
    if (!r.artifactUrl) return 6;
    // Strict mode refuses a malformed address instead of repairing it. A missing, malformed or
    // relative address all report 6.
    const QUrl url(*r.artifactUrl, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return 6;
    // The version is passed on before test 9 has looked at it, so it may still be absent or empty
    // here.
    if (!EndpointContract::isTrustedDesktopArtifactURL(url, QString::fromLatin1(expectedPlatform), r.version)) return 7;
    if (!r.sha256 || !digest.match(*r.sha256).hasMatch()) return 8;
    if (!r.version || r.version->isEmpty()) return 9;
    // The limit is inclusive: 1024 passes and 1023 fails.
    if (!r.size || *r.size < minimumSize) return 10;
    if (!r.signature) return 11;
    if (!r.publishedAt || !stamp.match(*r.publishedAt).hasMatch()) return 12;
    return std::nullopt;
}

bool isTrusted(const DesktopRelease& release)
{
    if (!hasTrustedManifestShape(release) || !release.signature) return false;
    const auto signature = decodeSignature(*release.signature);
    if (!signature) return false;
    const auto payload = canonicalPayload(release);
    if (!payload) return false;
    bool verified = false;
    // One verifying key is enough. The loop goes on after a success, and an empty key is skipped
    // before it reaches the verification.
    for (const QByteArray& key : trustedKeys()) {
        if (!key.isEmpty() && verifyEd25519(*payload, *signature, key)) verified = true;
    }
    // A good signature is not enough: the version "1.4.0" passes test 9 but yields no build
    // number, so its manifest is refused.
    return verified && release.buildNumber().has_value();
}

} // namespace tolvane::DesktopReleaseSignature
