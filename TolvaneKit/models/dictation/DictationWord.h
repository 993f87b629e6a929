#pragma once
// One custom dictation word: what the recogniser hears and what is written in
// its place. JSON {"heard", "write"}, both required texts; other keys ignored.

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

namespace tolvane {

struct DictationWord {
    QString heard;
    QString write;

    /// `heard` lower-cased: two words that differ only in case share it.
    QString id() const { return heard.toLower(); }
    static DictationWord fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    /// The compact JSON array of a list ("heard" before "write").
    static QByteArray listBytes(const QList<DictationWord>& words);
    bool operator==(const DictationWord&) const = default;
};

} // namespace tolvane
