/*
 * Works out the texts of one connected app and the scope list to send when a permission is
 * switched. The functions read the app and never change it; `originLine` builds on `usedText`, and
 * the last check feeds both the status word and the check line.
 */
#include "TolvaneKit/models/homeinternet/OtherAppsPaneText.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

namespace tolvane::OtherAppsPaneText {

QString statusWord(const MCPAppConnection& app)
{
    return app.lastCheck && app.lastCheck->state == QStringLiteral("connected") ? QStringLiteral("Connected") : QStringLiteral("Authorized");
}

std::optional<QString> checkLine(const MCPAppConnection& app)
{
    if (!app.lastCheck || !app.lastCheck->state) return std::nullopt;
    // A check that reports no tool count reads as "Connected · 0 tools".
    if (*app.lastCheck->state == QLatin1String("connected"))
        return QStringLiteral("Connected · ") + QString::number(app.lastCheck->tools.value_or(0)) + QStringLiteral(" tools");
    if (*app.lastCheck->state == QLatin1String("needs_attention")) return QStringLiteral("Needs attention. Reconnect this app.");
    return std::nullopt;
}

QString usedText(const MCPAppConnection& app, const QLocale& locale, const QTimeZone& zone)
{
    if (!app.lastUsedAt) return QStringLiteral("never used");
    // Date, time and a zone offset or Z; no fractional seconds.
    static const QRegularExpression internetTime(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    const QString& raw = *app.lastUsedAt;
    if (internetTime.match(raw).hasMatch()) {
        // The pattern checks only the shape. A month of 13 passes it but gives an invalid time,
        // and the text then falls through to be shown as sent.
        const QDateTime at = QDateTime::fromString(raw, Qt::ISODate);
        if (at.isValid()) {
            const QDateTime local = at.toTimeZone(zone);
            return QStringLiteral("last used ") + locale.toString(local.date(), QLocale::ShortFormat) + QStringLiteral(" at ")
                   + locale.toString(local.time(), QLocale::ShortFormat);
        }
    }
    return QStringLiteral("last used ") + raw;
}

QString originLine(const MCPAppConnection& app, const QLocale& locale, const QTimeZone& zone)
{
    // Without an origin the line starts with the separator: " · never used".
    return app.redirectOrigin.value_or(QString()) + QStringLiteral(" · ") + usedText(app, locale, zone);
}

QString grantQuestion(const MCPAppConnection& app, const QString& scopeLabel)
{
    // The title "Control" for an app labelled "Notes" gives "Give Notes control access?".
    return QStringLiteral("Give ") + app.label + QLatin1Char(' ') + scopeLabel.toLower() + QStringLiteral(" access?");
}

QStringList granted(const MCPAppConnection& app, const QString& scope)
{
    QStringList out = app.scopes;
    out.append(scope);
    return out;
}

QStringList withdrawn(const MCPAppConnection& app, const QString& scope)
{
    QStringList out = app.scopes;
    // Removes each copy, so a scope listed twice is withdrawn completely.
    out.removeAll(scope);
    return out;
}

} // namespace tolvane::OtherAppsPaneText
