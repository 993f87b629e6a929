/*
 * Reads one message leniently: content of an unexpected shape leaves the text empty and an
 * unusable time leaves it unset, so neither makes the whole message fail.
 */
#include "TolvaneKit/models/chat/ChatMessage.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QStringList>

namespace tolvane {

ChatMessage ChatMessage::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ChatMessage m;
    m.role = r.value<QString>(u"role", QStringLiteral("assistant"));

    const QJsonValue content = r.raw(u"content");
    if (content.isString()) {
        m.text = content.toString();
    } else if (content.isArray()) {
        // A list of parts {type, text}; a malformed part makes the whole text empty.
        QStringList texts;
        bool wellFormed = true;
        for (const QJsonValue& part : content.toArray()) {
            if (!part.isObject()) {
                wellFormed = false;
                break;
            }
            const QJsonObject p = part.toObject();
            const QJsonValue type = p.value(QLatin1String("type"));
            const QJsonValue text = p.value(QLatin1String("text"));
            // A missing or null field is acceptable; a number, for example, is not, and discards
            // the text of the good parts too.
            const bool typeOk = type.isUndefined() || type.isNull() || type.isString();
            const bool textOk = text.isUndefined() || text.isNull() || text.isString();
            if (!typeOk || !textOk) {
                wellFormed = false;
                break;
            }
            // Well-formed parts of another type are skipped without spoiling the rest: text "a",
            // an image part and text "b" give "a" and "b" on two lines.
            if (type.isString() && type.toString() == u"text" && text.isString()) texts.append(text.toString());
        }
        if (wellFormed) m.text = texts.join(QLatin1Char('\n'));
    }

    const QJsonValue ts = r.raw(u"ts");
    if (ts.isDouble()) {
        // The decoder throws on a number it cannot take as an integer; catching it here costs the
        // message only its time.
        try {
            m.ts = json::decodeInt64(ts, r.pathOf(u"ts"));
        } catch (const JsonError&) {
            m.ts.reset();
        }
    }
    return m;
}

} // namespace tolvane
