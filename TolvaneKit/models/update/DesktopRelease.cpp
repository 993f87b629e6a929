/*
 * Decodes the release manifest into a `DesktopRelease` and reads the build number out of its
 * version text. Decoding checks only presence and type; whether the values are acceptable is
 * decided elsewhere.
 */
#include "TolvaneKit/models/update/DesktopRelease.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QStringList>

namespace tolvane {

DesktopRelease DesktopRelease::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    DesktopRelease out;
    out.ok = r.required<bool>(u"ok");
    out.published = r.required<bool>(u"published");
    out.platform = r.required<QString>(u"platform");
    out.message = r.optional<QString>(u"message");
    out.version = r.optional<QString>(u"version");
    out.artifactUrl = r.optional<QString>(u"artifactUrl");
    out.sha256 = r.optional<QString>(u"sha256");
    out.bundleId = r.optional<QString>(u"bundleId");
    out.teamId = r.optional<QString>(u"teamId");
    out.signing = r.optional<QString>(u"signing");
    out.size = r.optional<qint64>(u"size");
    out.publishedAt = r.optional<QString>(u"publishedAt");
    out.signature = r.optional<QString>(u"signature");
    return out;
}

DesktopRelease DesktopRelease::fromBytes(const QByteArray& bytes)
{
    return fromJson(json::parse(bytes));
}

std::optional<qint64> DesktopRelease::buildNumber() const
{
    // "1.4.0+27" and "1.4.0+27+" both end in the piece "27". Without a plus the whole version is
    // the piece, so "1.4.0" fails at its first dot below.
    const QStringList pieces = version.value_or(QString()).split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return std::nullopt;
    const QString& last = pieces.last();
    qsizetype i = last.startsWith(QLatin1Char('-')) ? 1 : 0;
    // A lone "-" has no digits.
    if (i == last.size()) return std::nullopt;
    for (qsizetype k = i; k < last.size(); ++k) {
        // Checked by hand because `toLongLong` would also accept white space around the number.
        if (last.at(k) < QLatin1Char('0') || last.at(k) > QLatin1Char('9')) return std::nullopt;
    }
    bool ok = false;
    // Only the range can still fail: 9223372036854775808 is one too large and gives none.
    const qint64 n = last.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return n;
}

} // namespace tolvane
