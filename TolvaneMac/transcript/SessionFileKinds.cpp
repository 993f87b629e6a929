/*
 * Sorts a file into pdf, image, text or other by its bytes, using the path only for a ".pdf"
 * suffix; the first match wins.
 */
#include "TolvaneMac/transcript/SessionFileKinds.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <QtGui/QImageReader>

namespace tolvane {

bool SessionFileKinds::looksLikePdf(const QByteArray& bytes)
{
    return bytes.left(1024).contains("%PDF-");
}

bool SessionFileKinds::looksLikeText(const QByteArray& bytes)
{
    // Bytes from 0x80 up pass here and are left to the UTF-8 check below.
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == 0x1b) continue;
        return false;
    }
    // Stateless makes a character cut off at the end an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

SessionFileKind SessionFileKinds::classify(const QString& path, const QByteArray& bytes)
{
    if (looksLikePdf(bytes) || QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return SessionFileKind::pdf;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Comes before the text test, which text-based image formats would also pass.
    if (reader.canRead()) return SessionFileKind::image;
    // Empty bytes end up as text.
    return looksLikeText(bytes) ? SessionFileKind::text : SessionFileKind::other;
}

} // namespace tolvane
