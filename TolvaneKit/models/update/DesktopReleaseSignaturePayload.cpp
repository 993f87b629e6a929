// The signed payload, the signature text and the Ed25519 verification (pure,
// without the build's trust anchors).
#include "TolvaneKit/models/update/DesktopReleaseSignature.h"

#include <QtCore/QRegularExpression>

#include <openssl/evp.h>

#include <memory>

namespace tolvane::DesktopReleaseSignature {

namespace {

// These deleters let `unique_ptr` release the OpenSSL objects on each return path of
// `verifyEd25519`.
struct DesktopReleasePkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DesktopReleaseMdFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

} // namespace

// The result becomes part of the signed bytes, so each character must keep exactly one spelling;
// another valid JSON escape for the same text would break verification.
QByteArray jsonString(const QString& value)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray out;
    // Going byte by byte is sound in UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above and cannot be mistaken for a quotation mark, backslash or control.
    const QByteArray utf8 = value.toUtf8();
    out.reserve(utf8.size() + 2);
    out.append('"');
    for (const char c : utf8) {
        // `char` may be signed; without the cast a byte such as 0xC3 would be negative, compare
        // below 0x20 and be escaped.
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

// Builds the bytes by hand so that member order, the lack of white space and the form of the
// number stay fixed; a change to any of them invalidates existing signatures. `platform` needs no
// presence check because it is not optional.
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
    // Padded base64 comes in groups of four: a 64-byte signature takes 88 characters and ends in
    // "==". Empty text passes and gives empty bytes, which `verifyEd25519` refuses by their
    // length.
    if (text.size() % 4 != 0 || !alphabet.match(text).hasMatch()) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return decoded.decoded;
}

bool verifyEd25519(const QByteArray& message, const QByteArray& signature, const QByteArray& key)
{
    // Checked before the raw pointers go to OpenSSL; `decodeSignature` does not limit the length
    // itself.
    if (signature.size() != 64 || key.size() != 32) return false;
    std::unique_ptr<EVP_PKEY, DesktopReleasePkeyFree> pkey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size())));
    if (!pkey) return false;
    std::unique_ptr<EVP_MD_CTX, DesktopReleaseMdFree> ctx(EVP_MD_CTX_new());
    // The digest argument must stay null, because Ed25519 does its own hashing and OpenSSL refuses
    // a separate digest for it.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    // Ed25519 is verified in one call over the whole message, not in pieces. The result is
    // compared with 1 because an error can be negative, which a plain truth test would take for
    // success.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size()))
        == 1;
}

} // namespace tolvane::DesktopReleaseSignature
