/*
 * Decodes a session's token and cost figures, checks that they belong to the session asked for and
 * turns them into display text. Data runs from `fromJson` through `validated`, which throws on a
 * wrong reply and gives nothing when there is no usage to show. The `SessionUsage` it returns has
 * plain numbers for the token counts, while cost, context and model may still be absent. `summary`
 * and `breakdown` build their text from the same formatting helpers, so figures look alike in
 * both.
 */
#include "TolvaneKit/models/usage/SessionUsage.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIError.h"

#include <QtCore/QLocale>
#include <QtCore/QStringList>

#include <cmath>

namespace tolvane {

SessionUsageResponse SessionUsageResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionUsageResponse out;
    out.ok = r.required<bool>(u"ok");
    out.machine = r.required<MachineID>(u"machine");
    out.cli = r.required<CLIKind>(u"cli");
    out.id = r.required<QString>(u"id");
    out.supported = r.optional<bool>(u"supported");
    out.inputTokens = r.optional<qint64>(u"inputTokens");
    out.outputTokens = r.optional<qint64>(u"outputTokens");
    out.cacheReadTokens = r.optional<qint64>(u"cacheReadTokens");
    out.cacheWriteTokens = r.optional<qint64>(u"cacheWriteTokens");
    out.totalTokens = r.optional<qint64>(u"totalTokens");
    out.costUsd = r.optional<double>(u"costUsd");
    out.costSource = r.optional<QString>(u"costSource");
    out.contextUsed = r.optional<qint64>(u"contextUsed");
    out.contextWindow = r.optional<qint64>(u"contextWindow");
    out.model = r.optional<QString>(u"model");
    out.error = r.optional<QString>(u"error");
    return out;
}

// Uses the same member names as `fromJson`; the two must change together for a reply to survive
// the round trip.
QJsonObject SessionUsageResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), ok);
    w.set(QStringLiteral("machine"), machine.rawValue);
    w.set(QStringLiteral("cli"), cli.rawValue);
    w.set(QStringLiteral("id"), id);
    w.setOptional(QStringLiteral("supported"), supported);
    w.setOptional(QStringLiteral("inputTokens"), inputTokens);
    w.setOptional(QStringLiteral("outputTokens"), outputTokens);
    w.setOptional(QStringLiteral("cacheReadTokens"), cacheReadTokens);
    w.setOptional(QStringLiteral("cacheWriteTokens"), cacheWriteTokens);
    w.setOptional(QStringLiteral("totalTokens"), totalTokens);
    w.setOptional(QStringLiteral("costUsd"), costUsd);
    w.setOptional(QStringLiteral("costSource"), costSource);
    w.setOptional(QStringLiteral("contextUsed"), contextUsed);
    w.setOptional(QStringLiteral("contextWindow"), contextWindow);
    w.setOptional(QStringLiteral("model"), model);
    w.setOptional(QStringLiteral("error"), error);
    return w.toObject();
}

// The identity check comes first, so a reply about another session throws even when it also says
// the usage is unsupported. The reply's own error text is preferred over the general one.
std::optional<SessionUsage> SessionUsageResponse::validated(const SessionConversationTarget& target) const
{
    if (!ok || machine.rawValue != target.machine || cli.rawValue != target.cli || id != target.id)
        throw APIError::decoding(QStringLiteral("session usage"),
                                 error.value_or(QStringLiteral("Usage response identity mismatch")));
    // Only an explicit false ends here; a reply without the member goes on.
    if (supported == false) return std::nullopt;
    // The total decides whether there is usage at all: missing, zero or negative gives none, even
    // when the other counts are present. Those counts fall back to 0 below.
    if (!totalTokens || *totalTokens <= 0) return std::nullopt;
    SessionUsage usage;
    usage.inputTokens = inputTokens.value_or(0);
    usage.outputTokens = outputTokens.value_or(0);
    usage.cacheReadTokens = cacheReadTokens.value_or(0);
    usage.cacheWriteTokens = cacheWriteTokens.value_or(0);
    usage.totalTokens = *totalTokens;
    usage.costUsd = costUsd;
    usage.costSource = costSource.value_or(QStringLiteral("unknown"));
    usage.contextUsed = contextUsed;
    usage.contextWindow = contextWindow;
    usage.model = model;
    usage.cli = cli.rawValue;
    return usage;
}

namespace {

/// "%.1f" with a point, then every ".0" removed, then the unit.
QString usageOneDecimal(double value, QChar unit)
{
    // `QString::number` writes a point in every locale, which the removal relies on: 1.5 gives
    // "1.5K", and 2.0 gives "2K".
    QString text = QString::number(value, 'f', 1);
    text.remove(QStringLiteral(".0"));
    return text + unit;
}

/// Rounded half away from zero, written from the double (never cast).
QString usageWhole(double value)
{
    // Casting to an integer would be undefined for a double outside that type's range; formatting
    // the double has no such limit.
    return QString::number(std::round(value), 'f', 0);
}

} // namespace

bool SessionUsage::isApiValueEstimate() const
{
    // An estimate from any other `cli` is still an estimate, but it gets the catalog note in
    // `breakdown` instead of the API one.
    return costSource == QLatin1String("estimated") && (cli == QLatin1String("claude") || cli == QLatin1String("codex"));
}

QString SessionUsage::apiValueNote()
{
    return QStringLiteral("What this would cost at API prices. Your subscription covers it.");
}

// One decimal is shown while the scaled number is below 10, none from there on: 999 stays "999",
// 1,234 gives "1.2K", 12,345 gives "12K" and 3,400,000 gives "3.4M". The unit is chosen from the
// unrounded count, so 9,999 is scaled to 9.999 and comes out as "10K". Negative counts take the
// first branch and are written in full.
QString SessionUsage::formatTokens(qint64 n)
{
    const double d = double(n);
    if (n < 1'000) return QString::number(n);
    if (n < 10'000) return usageOneDecimal(d / 1'000.0, QLatin1Char('K'));
    if (n < 1'000'000) return usageWhole(d / 1'000.0) + QLatin1Char('K');
    if (n < 10'000'000) return usageOneDecimal(d / 1'000'000.0, QLatin1Char('M'));
    if (n < 1'000'000'000) return usageWhole(d / 1'000'000.0) + QLatin1Char('M');
    const double f = d / 1'000'000'000.0;
    if (f < 10.0) return usageOneDecimal(f, QLatin1Char('B'));
    return usageWhole(f) + QLatin1Char('B');
}

std::optional<QString> SessionUsage::formattedCost() const
{
    // A cost that is absent, infinite or not a number gives no text, and `summary` then leaves its
    // part out.
    if (!costUsd || !std::isfinite(*costUsd)) return std::nullopt;
    const double cost = *costUsd;
    QString text;
    // Cents are shown only below ten dollars: 3.456 gives "$3.46", 12.5 gives "$13" and 1234.4
    // gives "$1,234".
    if (cost < 10.0) {
        text = QLatin1Char('$') + QString::number(cost, 'f', 2);
    } else {
        const double whole = std::round(cost);
        QString digits;
        // The locale is fixed so that the grouping comma does not depend on the user's settings.
        if (whole >= 1'000.0) digits = QLocale(QLocale::English, QLocale::UnitedStates).toString(whole, 'f', 0);
        if (digits.isEmpty()) digits = QString::number(whole, 'f', 0);
        text = QLatin1Char('$') + digits;
    }
    // The mark goes before the dollar sign, as in "~$3.46".
    if (costSource == QLatin1String("estimated")) text.prepend(QLatin1Char('~'));
    return text;
}

QString SessionUsage::summary() const
{
    // Parts without data are left out together with their separator. With 12,345 tokens, no cost
    // and 50,000 used of a 200,000 window the text is "12K tokens · 25% of 200K".
    QStringList parts{formatTokens(totalTokens) + QStringLiteral(" tokens")};
    if (const auto cost = formattedCost())
        parts.append(isApiValueEstimate() ? *cost + QStringLiteral(" API value") : *cost);
    // The window must be positive because it is the divisor. The share is not capped, so use
    // beyond the window shows more than 100%.
    if (contextUsed && contextWindow && *contextWindow > 0) {
        const double percent = double(*contextUsed) / double(*contextWindow) * 100.0;
        parts.append(usageWhole(percent) + QStringLiteral("% of ") + formatTokens(*contextWindow));
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString SessionUsage::breakdown() const
{
    QStringList lines;
    lines.append(QStringLiteral("Input: ") + formatTokens(inputTokens) + QStringLiteral("  Output: ")
                 + formatTokens(outputTokens));
    lines.append(QStringLiteral("Cache read: ") + formatTokens(cacheReadTokens) + QStringLiteral("  Cache write: ")
                 + formatTokens(cacheWriteTokens));
    if (model) lines.append(QStringLiteral("Model: ") + *model);
    // At most one note is added: the API note takes precedence, and a cost source other than
    // "estimated" gets neither.
    if (isApiValueEstimate()) lines.append(apiValueNote());
    else if (costSource == QLatin1String("estimated"))
        lines.append(QStringLiteral("Cost is an estimate from catalog pricing."));
    return lines.join(QLatin1Char('\n'));
}

} // namespace tolvane
