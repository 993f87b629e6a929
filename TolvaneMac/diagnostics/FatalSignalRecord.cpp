/*
 * Holds both ends of the fatal-signal text format. header makes the lines that are prepared before
 * a crash; payload reads a stored record line by line, takes the known keys, gathers the backtrace
 * lines and passes them to callStackTree, which nests them into the JSON tree of the resulting
 * crash. A record counts as a crash only when it has both a valid signal and a valid time.
 */
#include "TolvaneMac/diagnostics/FatalSignalRecord.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

namespace tolvane::FatalSignalRecord {

namespace {

QByteArray fatalHeaderValue(QString text)
{
    // One line each: line breaks would end the member early.
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.toUtf8();
}

QJsonObject fatalFrame(const QByteArray& line)
{
    // The groups are path, symbol, hex offset and hex address. "/usr/bin/app(+0x1a2b)[0x55d0]"
    // gives "/usr/bin/app", an empty symbol, "1a2b" and "55d0".
    static const QRegularExpression pattern(QStringLiteral(R"(^(.*?)\(([^)+]*)(?:\+0x([0-9a-fA-F]+))?\)\s*\[0x([0-9a-fA-F]+)\]\s*$)"));
    QJsonObject frame;
    const QString text = QString::fromUtf8(line).trimmed();
    const QRegularExpressionMatch m = pattern.match(text);
    // A line of another shape still becomes a frame, named by the text after its last slash, so
    // the nesting keeps its depth.
    if (!m.hasMatch()) {
        frame.insert(QStringLiteral("binaryName"), text.section(QLatin1Char('/'), -1));
        return frame;
    }
    const QString binary = m.captured(1).section(QLatin1Char('/'), -1);
    frame.insert(QStringLiteral("binaryName"), binary.isEmpty() ? QStringLiteral("?") : binary);
    bool ok = false;
    const qulonglong address = m.captured(4).toULongLong(&ok, 16);
    if (ok) frame.insert(QStringLiteral("address"), double(address));
    // Without a symbol the offset counts from the binary and is stored as a number: 0x1a2b becomes
    // 6699. With a symbol it counts from that symbol, so it stays in the text, as in "abort+0x12".
    if (m.captured(2).isEmpty() && !m.captured(3).isEmpty()) {
        const qulonglong offset = m.captured(3).toULongLong(&ok, 16);
        if (ok) frame.insert(QStringLiteral("offsetIntoBinaryTextSegment"), double(offset));
    } else if (!m.captured(2).isEmpty()) {
        frame.insert(QStringLiteral("symbol"), m.captured(2) + (m.captured(3).isEmpty() ? QString() : QStringLiteral("+0x") + m.captured(3)));
    }
    return frame;
}

} // namespace

QByteArray header(const DiagnosticMetadata& metadata)
{
    QByteArray out = QByteArray(magic) + '\n';
    out += "os=" + fatalHeaderValue(metadata.osVersion) + '\n';
    out += "version=" + fatalHeaderValue(metadata.applicationVersion) + '\n';
    out += "buildVersion=" + fatalHeaderValue(metadata.applicationBuildVersion) + '\n';
    return out;
}

QByteArray callStackTree(const QList<QByteArray>& frames)
{
    // Innermost first: each caller is a sub-frame of the frame it called.
    QJsonObject child;
    bool haveChild = false;
    // Built from the outermost caller inwards: for frames a, b, c, c is made first and put into b,
    // then b into a, and a is left as the root.
    for (qsizetype i = frames.size() - 1; i >= 0; --i) {
        QJsonObject frame = fatalFrame(frames.at(i));
        frame.insert(QStringLiteral("sampleCount"), 1);
        if (haveChild) frame.insert(QStringLiteral("subFrames"), QJsonArray{child});
        child = frame;
        haveChild = true;
    }
    QJsonObject thread{{QStringLiteral("threadAttributed"), true},
                       {QStringLiteral("callStackRootFrames"), haveChild ? QJsonArray{child} : QJsonArray()}};
    return QJsonDocument(QJsonObject{{QStringLiteral("callStacks"), QJsonArray{thread}}}).toJson(QJsonDocument::Compact);
}

std::optional<DiagnosticPayload> payload(const QByteArray& record)
{
    const QList<QByteArray> lines = record.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != magic) return std::nullopt;
    CrashDiagnostic crash;
    std::optional<qint64> milliseconds;
    QList<QByteArray> frames;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line.isEmpty()) continue;
        // The key must open the line, so "version" does not match a "buildVersion=" line.
        const auto value = [&](const char* key) -> std::optional<QByteArray> {
            const QByteArray prefix = QByteArray(key) + '=';
            if (!line.startsWith(prefix)) return std::nullopt;
            return line.mid(prefix.size());
        };
        if (const auto v = value("os")) crash.metadata.osVersion = QString::fromUtf8(*v);
        else if (const auto v2 = value("version")) crash.metadata.applicationVersion = QString::fromUtf8(*v2);
        else if (const auto v3 = value("buildVersion")) crash.metadata.applicationBuildVersion = QString::fromUtf8(*v3);
        else if (const auto v4 = value("signal")) {
            bool ok = false;
            const int number = v4->toInt(&ok);
            // A number outside 1 to 127 leaves the signal unset, and the whole record is then
            // dropped.
            if (ok && number > 0 && number < 128) crash.signal = number;
        } else if (const auto v5 = value("timeMs")) {
            bool ok = false;
            const qint64 ms = v5->toLongLong(&ok);
            if (ok && ms > 0 && ms < 253'402'300'799'000LL) milliseconds = ms;
        } else if (crash.signal && milliseconds) {
            // The handler writes the backtrace last, so unknown lines count as frames only once
            // signal and time are known; earlier ones are passed over.
            frames.append(line);
        }
    }
    // A run that met no fatal signal leaves just the header, which ends here.
    if (!crash.signal || !milliseconds) return std::nullopt;
    crash.callStackTree = callStackTree(frames);
    crash.terminationReason = QStringLiteral("Namespace SIGNAL, Code %1").arg(*crash.signal);
    DiagnosticPayload payload;
    payload.timeStampEnd = QDateTime::fromMSecsSinceEpoch(*milliseconds, Qt::UTC);
    // A signal is a single moment, so the interval has no length.
    payload.timeStampBegin = payload.timeStampEnd;
    payload.crashes.append(crash);
    return payload;
}

} // namespace tolvane::FatalSignalRecord
