/*
 * Packs and unpacks ttyd messages by their first byte: '0' carries terminal bytes in either
 * direction, '1' a resize going out and a title coming in. The handshake alone has no such byte
 * and is plain JSON text. Nothing is kept between calls.
 */
#include "TolvaneKit/networking/streams/TtydProtocol.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QStringDecoder>

namespace tolvane::TtydProtocol {

QString handshake(const QString& token, qint64 columns, qint64 rows)
{
    return QString::fromUtf8(json::ObjectWriter()
                                 .set("AuthToken", token)
                                 .set("columns", columns)
                                 .set("rows", rows)
                                 .toOrderedBytes());
}

QByteArray encodeInput(const QString& text)
{
    return encodeInputBytes(text.toUtf8());
}

QByteArray encodeInputBytes(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 1);
    out.append('0').append(bytes);
    return out;
}

QByteArray encodeResize(qint64 columns, qint64 rows)
{
    return QByteArray("1") + json::ObjectWriter().set("columns", columns).set("rows", rows).toOrderedBytes();
}

std::optional<Inbound> decode(const QByteArray& payload)
{
    if (payload.isEmpty()) return std::nullopt;
    const quint8 type = quint8(payload.at(0));
    if (type == 0x31) {
        // Stateless decoding makes a sequence cut off at the end an error too, and a title with an
        // error becomes empty instead of holding replacement characters.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString title = decoder.decode(payload.mid(1));
        if (decoder.hasError()) title.clear();
        return Title{title};
    }
    if (type == 0x30) return Output{payload.mid(1)};
    return Unknown{type};
}

} // namespace tolvane::TtydProtocol
