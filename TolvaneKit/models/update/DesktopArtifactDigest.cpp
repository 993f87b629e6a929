/*
 * Computes SHA-256 digests with OpenSSL, for a file piece by piece or for bytes in one call, and
 * writes both as hex through one helper. `matches` builds on the file form, so a file that cannot
 * be hashed counts as a mismatch.
 */
#include "TolvaneKit/models/update/DesktopArtifactDigest.h"

#include <QtCore/QFile>

#include <openssl/evp.h>

#include <memory>

namespace tolvane::DesktopArtifactDigest {

namespace {

struct DesktopDigestCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// The length comes from OpenSSL because the callers' buffers are sized for the largest digest; the
// 32 bytes of a SHA-256 become 64 characters.
QString desktopDigestHex(const unsigned char* digest, unsigned int length)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

} // namespace

std::optional<QString> sha256OfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, DesktopDigestCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        // A read error must not pass for the end of the file, or the digest of only the first part
        // would be returned.
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        if (EVP_DigestUpdate(ctx.get(), chunk.constData(), size_t(n)) != 1) return std::nullopt;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return std::nullopt;
    return desktopDigestHex(digest, length);
}

QString sha256OfBytes(const QByteArray& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Failure gives an empty string here, where the file form gives no value.
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return desktopDigestHex(digest, length);
}

bool matches(const QString& path, const QString& expected)
{
    const auto actual = sha256OfFile(path);
    return actual && actual->compare(expected, Qt::CaseInsensitive) == 0;
}

} // namespace tolvane::DesktopArtifactDigest
