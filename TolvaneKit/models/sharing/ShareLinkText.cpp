/*
 * Builds a link's public address and its status line. `statusLabel` uses `parseExpiry` to turn the
 * expiry text into an instant and shows its local date; text the parser refuses is shown
 * unchanged.
 */
#include "TolvaneKit/models/sharing/ShareLinkText.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

namespace tolvane::ShareLinkText {

QString address(const QUrl& origin, const QString& token)
{
    QString base = origin.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo |
                                   QUrl::StripTrailingSlash);
    // Escaping turns a "/" in the token into "%2F", so it cannot add a path segment.
    return base + QStringLiteral("/s/") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

std::optional<QDateTime> parseExpiry(const QString& text, ExpiryForm form)
{
    // RFC 3339: date "T" time, seconds, optional fraction, then "Z" or an offset.
    static const QRegularExpression withFraction(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[Tt](\\d{2}):(\\d{2}):(\\d{2})\\.(\\d+)([Zz]|[+-]\\d{2}:\\d{2})$"));
    // The empty group 7 keeps the zone at group 8 in both patterns, so the code below serves
    // either.
    static const QRegularExpression withoutFraction(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[Tt](\\d{2}):(\\d{2}):(\\d{2})()([Zz]|[+-]\\d{2}:\\d{2})$"));
    const QRegularExpressionMatch m =
        (form == ExpiryForm::withFraction ? withFraction : withoutFraction).match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The fraction is cut or padded to milliseconds: "5" becomes 500 and "123456" becomes 123.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt());
    // The patterns check digits only; 30 February or second 60 is refused here.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const QString zone = m.captured(8);
    int offsetSeconds = 0;
    if (zone != QLatin1String("Z") && zone != QLatin1String("z")) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59) return std::nullopt;
        // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800 seconds.
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    const QDateTime instant(date, time, QTimeZone(offsetSeconds));
    if (!instant.isValid()) return std::nullopt;
    return instant.toUTC();
}

QString statusLabel(const QString& status, const std::optional<QString>& expiresAt, ExpiryForm form)
{
    // The status word decides first, so a revoked link never shows its expiry.
    if (status == QLatin1String("revoked")) return QStringLiteral("Revoked");
    if (status == QLatin1String("expired")) return QStringLiteral("Expired");
    if (!expiresAt) return QStringLiteral("Active \u00b7 never expires");
    const std::optional<QDateTime> instant = parseExpiry(*expiresAt, form);
    // The day shown is the local one: 23:30Z falls on the next date at +01:00.
    const QString when = instant ? QLocale().toString(instant->toLocalTime().date(), QLocale::ShortFormat) : *expiresAt;
    return QStringLiteral("Active \u00b7 expires ") + when;
}

} // namespace tolvane::ShareLinkText
