/*
 * Decodes the sign-in status and the action replies from JSON, and turns a pending sign-in link
 * into a countdown and an address to open. The link and its expiry are stored as plain text and
 * interpreted only when `browserURL` or `minutesLeft` is called. A malformed address or date
 * therefore doesn't stop the record from decoding; it only changes what those two methods answer.
 */
#include "TolvaneKit/models/google/GoogleCloudRecords.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

/// An internet date-time: "T" between date and time and a zone ("Z" or ±hh:mm),
/// with or without fractional seconds.
std::optional<QDateTime> cloudInternetDate(const QString& text)
{
    // The shape is tested before Qt parses, because Qt's ISO format also takes a text without a
    // zone and would read it as local time.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    if (!shape.match(text).hasMatch()) return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Catches texts of the right shape with impossible values, such as month 13.
    if (!parsed.isValid()) return std::nullopt;
    return parsed;
}

} // namespace

GoogleCloudPending GoogleCloudPending::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return GoogleCloudPending{r.required<QString>(u"url"), r.optional<QString>(u"promptKind"),
                              r.optional<QString>(u"expiresAt")};
}

qint64 GoogleCloudPending::minutesLeft(const QDateTime& now) const
{
    if (!expiresAt) return 10;
    const std::optional<QDateTime> at = cloudInternetDate(*expiresAt);
    // An expiry equal to `now` already counts as past and gives the fallback of 10.
    if (!at || *at <= now) return 10;
    const double minutes = double(now.msecsTo(*at)) / 1000.0 / 60.0;
    // 90 seconds are 1.5 minutes and give 2; 20 seconds round to 0 and are raised to 1.
    return std::max<qint64>(1, qint64(std::round(minutes)));
}

std::optional<QUrl> GoogleCloudPending::browserURL() const
{
    // Strict mode makes a malformed address invalid, where the default tolerant mode would try to
    // correct it.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) return std::nullopt;
    // The scheme as written: QUrl lower-cases it, so look at the text itself.
    if (!url.startsWith(QLatin1String("https:")) || parsed.host().isEmpty()) return std::nullopt;
    return parsed;
}

GoogleCloudStatus GoogleCloudStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    GoogleCloudStatus s;
    s.installed = r.value<bool>(u"installed", false);
    s.version = r.optional<QString>(u"version");
    s.signedIn = r.value<bool>(u"signedIn", false);
    s.account = r.optional<QString>(u"account");
    s.project = r.optional<QString>(u"project");
    s.pending = r.optional<GoogleCloudPending>(u"pending");
    return s;
}

GoogleCloudReply GoogleCloudReply::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    GoogleCloudReply reply;
    reply.ok = r.value<bool>(u"ok", false);
    // Read raw because the value may be a text or an object; a typed read would fail the record on
    // one of the two.
    const QJsonValue error = r.raw(u"error");
    if (error.isString()) reply.error = error.toString();
    else if (error.isObject() && error.toObject().value(QStringLiteral("message")).isString())
        reply.error = error.toObject().value(QStringLiteral("message")).toString();
    reply.url = r.optional<QString>(u"url");
    reply.promptKind = r.optional<QString>(u"promptKind");
    reply.expiresAt = r.optional<QString>(u"expiresAt");
    reply.account = r.optional<QString>(u"account");
    reply.project = r.optional<QString>(u"project");
    const QJsonValue again = r.raw(u"startAgain");
    reply.startAgain = again.isBool() && again.toBool();
    return reply;
}

} // namespace tolvane
