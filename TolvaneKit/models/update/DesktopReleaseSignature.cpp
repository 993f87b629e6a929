#include "TolvaneKit/models/update/DesktopReleaseSignature.h"

#include "TolvaneKit/networking/EndpointContract.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <openssl/evp.h>

#include <memory>

#ifndef TOLVANE_RELEASE_PUBLIC_KEY
#error "TOLVANE_RELEASE_PUBLIC_KEY must be set by the build"
#endif
#ifndef TOLVANE_RELEASE_TEAM_ID
#error "TOLVANE_RELEASE_TEAM_ID must be set by the build"
#endif

namespace tolvane::DesktopReleaseSignature {

namespace {

QByteArray desktopReleaseKeyBytes(const char* base64)
{
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray(base64), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 32 ? decoded.decoded : QByteArray();
}

struct DesktopReleasePkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DesktopReleaseMdFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

} // namespace

QString expectedTeamId()
{
    return QStringLiteral(TOLVANE_RELEASE_TEAM_ID);
}

const QByteArray& publicKey()
{
    static const QByteArray key = desktopReleaseKeyBytes(TOLVANE_RELEASE_PUBLIC_KEY);
    return key;
}

const QList<QByteArray>& trustedKeys()
{
    static const QList<QByteArray> keys = [] {
        QList<QByteArray> out{publicKey()};
#if defined(TOLVANE_DEBUG_BUILD) && defined(TOLVANE_DEV_RELEASE_PUBLIC_KEY)
        out.append(desktopReleaseKeyBytes(TOLVANE_DEV_RELEASE_PUBLIC_KEY));
#endif
        return out;
    }();
    return keys;
}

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
    const QUrl url(*r.artifactUrl, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return 6;
    if (!EndpointContract::isTrustedDesktopArtifactURL(url, QString::fromLatin1(expectedPlatform), r.version)) return 7;
    if (!r.sha256 || !digest.match(*r.sha256).hasMatch()) return 8;
    if (!r.version || r.version->isEmpty()) return 9;
    if (!r.size || *r.size < minimumSize) return 10;
    if (!r.signature) return 11;
    if (!r.publishedAt || !stamp.match(*r.publishedAt).hasMatch()) return 12;
    return std::nullopt;
}

QByteArray jsonString(const QString& value)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray out;
    const QByteArray utf8 = value.toUtf8();
    out.reserve(utf8.size() + 2);
    out.append('"');
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (u < 0x20) {
                out.append("\\u00");
                out.append(hex[u >> 4]);
                out.append(hex[u & 0xF]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
    return out;
}

std::optional<QByteArray> canonicalPayload(const DesktopRelease& r)
{
    if (!r.artifactUrl || !r.bundleId || !r.publishedAt || !r.sha256 || !r.signing || !r.size || !r.teamId
        || !r.version)
        return std::nullopt;
    QByteArray out;
    out += "{\"artifactUrl\":" + jsonString(*r.artifactUrl);
    out += ",\"bundleId\":" + jsonString(*r.bundleId);
    out += ",\"platform\":" + jsonString(r.platform);
    out += ",\"publishedAt\":" + jsonString(*r.publishedAt);
    out += ",\"sha256\":" + jsonString(*r.sha256);
    out += ",\"signing\":" + jsonString(*r.signing);
    out += ",\"size\":" + QByteArray::number(*r.size);
    out += ",\"teamId\":" + jsonString(*r.teamId);
    out += ",\"version\":" + jsonString(*r.version);
    out += '}';
    return out;
}

std::optional<QByteArray> decodeSignature(const QString& text)
{
    static const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9+/]*={0,2}$"));
    if (text.size() % 4 != 0 || !alphabet.match(text).hasMatch()) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return decoded.decoded;
}

bool verifyEd25519(const QByteArray& message, const QByteArray& signature, const QByteArray& key)
{
    if (signature.size() != 64 || key.size() != 32) return false;
    std::unique_ptr<EVP_PKEY, DesktopReleasePkeyFree> pkey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size())));
    if (!pkey) return false;
    std::unique_ptr<EVP_MD_CTX, DesktopReleaseMdFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size()))
        == 1;
}

bool isTrusted(const DesktopRelease& release)
{
    if (!hasTrustedManifestShape(release) || !release.signature) return false;
    const auto signature = decodeSignature(*release.signature);
    if (!signature) return false;
    const auto payload = canonicalPayload(release);
    if (!payload) return false;
    bool verified = false;
    for (const QByteArray& key : trustedKeys()) {
        if (!key.isEmpty() && verifyEd25519(*payload, *signature, key)) verified = true;
    }
    return verified && release.buildNumber().has_value();
}

} // namespace tolvane::DesktopReleaseSignature
