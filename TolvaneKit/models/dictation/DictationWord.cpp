/*
 * Converts a heard/write pair from and to JSON and builds the byte form of a whole list, reading
 * both texts as required.
 */
#include "TolvaneKit/models/dictation/DictationWord.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

DictationWord DictationWord::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    DictationWord word;
    word.heard = r.required<QString>(u"heard");
    word.write = r.required<QString>(u"write");
    return word;
}

QJsonObject DictationWord::toJson() const
{
    return QJsonObject{{QStringLiteral("heard"), heard}, {QStringLiteral("write"), write}};
}

// Only the keys and brackets are written by hand; both texts go through json::toBytes. An empty
// list gives "[]".
QByteArray DictationWord::listBytes(const QList<DictationWord>& words)
{
    QByteArray out("[");
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i) out += ',';
        out += "{\"heard\":";
        out += json::toBytes(QJsonValue(words.at(i).heard));
        out += ",\"write\":";
        out += json::toBytes(QJsonValue(words.at(i).write));
        out += '}';
    }
    out += ']';
    return out;
}

} // namespace tolvane
