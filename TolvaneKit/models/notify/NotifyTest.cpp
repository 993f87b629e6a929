/*
 * Reads the answer to a test message, condenses it into one line, and writes the body of an unmute
 * request. The reading is strict throughout, and summary works only on what was read.
 */
#include "TolvaneKit/models/notify/NotifyTest.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonMaps.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace tolvane {

NotifyTestResult NotifyTestResult::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return NotifyTestResult{r.optional<bool>(u"ok"), r.optional<QString>(u"error")};
}

NotifyTestResponse NotifyTestResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    NotifyTestResponse a;
    a.ok = r.required<bool>(u"ok");
    a.results = JsonMaps::optional<NotifyTestResult>(r, u"results");
    a.error = r.optional<QString>(u"error");
    return a;
}

QString NotifyTestResponse::summary() const
{
    QStringList keys = results ? results->keys() : QStringList();
    // QMap hands its keys out in ascending order; the reversed comparison puts "telegram" before
    // "push".
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return a > b; });
    QStringList parts;
    for (const QString& key : keys) {
        // Keys exist only when results does, so the dereference holds. The reference keeps the
        // temporary returned by value() alive for this pass.
        const NotifyTestResult& result = results->value(key);
        const QString name = key == QLatin1String("push") ? QStringLiteral("Push") : QStringLiteral("Telegram");
        const QString state = result.ok.value_or(false)
                                  ? QStringLiteral("delivered")
                                  : QStringLiteral("failed (") + result.error.value_or(QString()) + QLatin1Char(')');
        parts.append(name + QStringLiteral(": ") + state);
    }
    // Once a channel has a result, the answer's own ok and error play no part in the line.
    if (!parts.isEmpty()) return parts.join(QStringLiteral(" · "));
    return error.value_or(QStringLiteral("Sent."));
}

QByteArray NotifyUnmuteRequest::toJsonBytes() const
{
    // The session is built first because it is nested whole under one key of the body.
    json::ObjectWriter session;
    session.set(QStringLiteral("machine"), machine);
    session.set(QStringLiteral("cli"), cli);
    session.set(QStringLiteral("id"), id);
    json::ObjectWriter body;
    body.set(QStringLiteral("session"), session);
    return body.toOrderedBytes();
}

} // namespace tolvane
