/*
 * Builds the text of a hang or CPU-exception report: a head line of measurements, then a stack
 * summary fitted into the bytes the head leaves over. The stack data is parsed separately for each
 * half, once to find the blamed thread and at least once more by CrashStackSummary. A malformed
 * tree does not stop the report: the head just lacks its blamed thread, and the body becomes a
 * fixed word.
 */
#include "TolvaneKit/diagnostics/HangDiagnosticSummary.h"

#include "TolvaneKit/diagnostics/CrashStackSummary.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane::HangDiagnosticSummary {

namespace {

std::optional<QString> hangStackAttempt(const QByteArray& stackData, int limit)
{
    try {
        QString text = CrashStackSummary::json(stackData, limit, true);
        if (text.isEmpty()) return std::nullopt;
        return text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<int> blamedThreadIndex(const QByteArray& stackData)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(stackData, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonValue stacks = doc.object().value(QStringLiteral("callStacks"));
    if (!stacks.isArray()) return std::nullopt;
    const QJsonArray list = stacks.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // An entry that is not an object reads as an empty one, so it is passed over but still
        // counts towards the index.
        const QJsonValue flag = list.at(i).toObject().value(QStringLiteral("threadAttributed"));
        if (flag.isBool() && flag.toBool()) return int(i);
    }
    return std::nullopt;
}

QString line(const QString& kind, double durationMs, std::optional<double> sampledMs, const QString& build,
             const QString& osVersion, const QByteArray& stackData, int maximumBytes)
{
    const std::optional<int> blamed = blamedThreadIndex(stackData);
    QString head = kind + QStringLiteral("Ms=") + QString::asprintf("%.0f", durationMs) + QStringLiteral(" build=") + build +
                   QStringLiteral(" os=") + osVersion;
    if (sampledMs) head += QStringLiteral(" sampledMs=") + QString::asprintf("%.0f", *sampledMs);
    if (blamed) head += QStringLiteral(" blamedThread=") + QString::number(*blamed);
    // The head and its line feed come off the limit: 1000 bytes with an 80-byte head leave 919.
    // The floor wins when less than 200 would remain, and the whole text may then exceed
    // maximumBytes.
    const int limit = std::max(maximumBytes - int(head.toUtf8().size()) - 1, stackFloorBytes);
    std::optional<QString> stack = hangStackAttempt(stackData, limit);
    if (!stack) stack = hangStackAttempt(stackData, limit / 2);
    if (!stack) stack = hangStackAttempt(stackData, stackFloorBytes);
    return head + QLatin1Char('\n') + stack.value_or(QStringLiteral("stackSummaryUnavailable"));
}

double milliseconds(std::chrono::duration<double> duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace tolvane::HangDiagnosticSummary
