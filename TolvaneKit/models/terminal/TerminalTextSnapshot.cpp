/*
 * Decodes the terminal-text reply and tidies a raw terminal buffer into text for reading. A
 * snapshot runs its buffer through `clean` once, at construction, and takes a new random id, so
 * two snapshots of the same buffer do not compare equal.
 */
#include "TolvaneKit/models/terminal/TerminalTextSnapshot.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QStringList>

namespace tolvane {

TerminalTextReply TerminalTextReply::fromJson(const QJsonValue& value, const QString& path)
{
    json::ObjectReader r(value, path);
    TerminalTextReply reply;
    reply.ok = r.required<bool>(u"ok");
    reply.text = r.optional<QString>(u"text");
    reply.history = r.optional<bool>(u"history");
    reply.truncated = r.optional<bool>(u"truncated");
    reply.note = r.optional<QString>(u"note");
    reply.error = r.optional<QString>(u"error");
    return reply;
}

TerminalTextSnapshot::TerminalTextSnapshot(const QString& buffer, std::optional<QString> note)
    : id(QUuid::createUuid())
    , text(clean(buffer))
    , note(std::move(note))
{
}

QString TerminalTextSnapshot::clean(const QString& text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Only spaces and tabs at the end go, so indentation stays: "  a \t" becomes "  a".
        qsizetype end = line.size();
        while (end > 0 && (line.at(end - 1) == QLatin1Char(' ') || line.at(end - 1) == QLatin1Char('\t'))) --end;
        line.truncate(end);
    }
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    // Empty lines between text survive; a buffer of nothing but blanks gives empty text.
    return lines.join(QLatin1Char('\n'));
}

} // namespace tolvane
