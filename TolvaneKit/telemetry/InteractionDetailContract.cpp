/*
 * Decides entry by entry what a detail map may contain. `accepts` turns away unknown keys first,
 * then judges Boolean and numeric keys by type; the remaining keys must hold text, some of them
 * with further limits. `filtered` applies that test to a whole map. The lists are function-local
 * statics, built on first use and shared afterwards.
 */
#include "TolvaneKit/telemetry/InteractionDetailContract.h"

#include "TolvaneKit/telemetry/TelemetryText.h"

namespace tolvane::InteractionDetailContract {

const QSet<QString>& allowed()
{
    // A new key must be listed here to pass at all; unless it is also added to `numeric` or
    // `booleanKeys`, only text is accepted for it.
    static const QSet<QString> keys{
        QStringLiteral("reason"), QStringLiteral("status"), QStringLiteral("ms"),
        QStringLiteral("bytes"), QStringLiteral("distance"), QStringLiteral("durationMs"),
        QStringLiteral("startX"), QStringLiteral("startY"), QStringLiteral("endX"),
        QStringLiteral("endY"), QStringLiteral("code"), QStringLiteral("path"),
        QStringLiteral("method"), QStringLiteral("count"), QStringLiteral("state"),
        QStringLiteral("screen"), QStringLiteral("keyClass"), QStringLiteral("spannedBackground"),
        QStringLiteral("appResumedAt"), QStringLiteral("mainThreadBlockedMs"), QStringLiteral("spannedSuspension"),
        QStringLiteral("longPoll"), QStringLiteral("composerFocused"), QStringLiteral("keyboardUp"),
        QStringLiteral("keys"), QStringLiteral("p50Ms"), QStringLiteral("p95Ms"),
        QStringLiteral("maxMs"),
    };
    return keys;
}

const QSet<QString>& numeric()
{
    static const QSet<QString> keys{
        QStringLiteral("status"), QStringLiteral("ms"), QStringLiteral("bytes"),
        QStringLiteral("distance"), QStringLiteral("durationMs"), QStringLiteral("startX"),
        QStringLiteral("startY"), QStringLiteral("endX"), QStringLiteral("endY"),
        QStringLiteral("count"), QStringLiteral("mainThreadBlockedMs"), QStringLiteral("keys"),
        QStringLiteral("p50Ms"), QStringLiteral("p95Ms"), QStringLiteral("maxMs"),
    };
    return keys;
}

const QSet<QString>& booleanKeys()
{
    static const QSet<QString> keys{
        QStringLiteral("spannedBackground"), QStringLiteral("spannedSuspension"), QStringLiteral("longPoll"),
        QStringLiteral("composerFocused"), QStringLiteral("keyboardUp"),
    };
    return keys;
}

const QStringList& keyClassValues()
{
    static const QStringList values{
        QStringLiteral("printable"), QStringLiteral("enter"), QStringLiteral("backspace"),
        QStringLiteral("arrow"), QStringLiteral("other"), QStringLiteral("modifier-combo"),
    };
    return values;
}

bool accepts(const InteractionDetailValue& value, const QString& key)
{
    if (!allowed().contains(key)) return false;
    const bool isBooleanKey = booleanKeys().contains(key);
    if (isBooleanKey && value.isBool()) return true;
    const bool isNumericKey = numeric().contains(key);
    if (isNumericKey) {
        // Only the integer alternative counts, so the text "200" is refused for "status".
        const qint64* number = value.integerValue();
        if (!number) return false;
        // Both ends are included: 0 and 599 pass, -1 and 600 do not.
        if (key == QLatin1String("status")) return *number >= 0 && *number <= 599;
        return true;
    }
    if (isBooleanKey) return false;
    const QString* text = value.stringValue();
    if (!text) return false;
    if (key == QLatin1String("method")) {
        const qsizetype length = TelemetryText::characterCount(*text);
        // "GET" passes; "get" fails the upper-case comparison and "GO" is too short.
        return length >= 3 && length <= 8 && *text == text->toUpper();
    }
    // A path with a query or fragment is refused whole, not trimmed, so callers have to cut it
    // beforehand.
    if (key == QLatin1String("path"))
        return !text->contains(QLatin1Char('?')) && !text->contains(QLatin1Char('#'));
    if (key == QLatin1String("keyClass")) return keyClassValues().contains(*text);
    // The other text keys, such as "reason" and "screen", take any text, even empty; length is not
    // limited here.
    return true;
}

InteractionDetail filtered(const InteractionDetail& detail)
{
    InteractionDetail kept;
    for (auto it = detail.cbegin(); it != detail.cend(); ++it)
        if (accepts(it.value(), it.key())) kept.insert(it.key(), it.value());
    return kept;
}

} // namespace tolvane::InteractionDetailContract
