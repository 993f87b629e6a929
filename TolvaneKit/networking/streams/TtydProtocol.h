#pragma once
// The ttyd terminal protocol as the application speaks it: the subprotocol,
// the handshake text, input and resize frames out, output and title frames in.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>
#include <variant>

namespace tolvane::TtydProtocol {

inline const QString subprotocol = QStringLiteral("tty");

struct Output {
    QByteArray bytes;
    friend bool operator==(const Output&, const Output&) = default;
};
struct Title {
    QString text;
    friend bool operator==(const Title&, const Title&) = default;
};
struct Unknown {
    quint8 type = 0;
    friend bool operator==(const Unknown&, const Unknown&) = default;
};
using Inbound = std::variant<Output, Title, Unknown>;

/// {"AuthToken":"<token>","columns":<c>,"rows":<r>}, sent as a text message.
QString handshake(const QString& token, qint64 columns, qint64 rows);
/// 0x30 + UTF-8 of the text.
QByteArray encodeInput(const QString& text);
/// 0x30 + the bytes unchanged.
QByteArray encodeInputBytes(const QByteArray& bytes);
/// 0x31 + {"columns":<c>,"rows":<r>}.
QByteArray encodeResize(qint64 columns, qint64 rows);
/// Reads one binary message; an empty payload gives nothing.
std::optional<Inbound> decode(const QByteArray& payload);

} // namespace tolvane::TtydProtocol
