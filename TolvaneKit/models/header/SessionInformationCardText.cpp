/*
 * Words the model, context, token and cost rows of a session's information card. The functions
 * keep no state; the context text is built from `contextRatio` through `percent`, and falls back
 * to the token total when no ratio can be given.
 */
#include "TolvaneKit/models/header/SessionInformationCardText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvane::SessionInformationCardText {

bool showsModelRow(const std::optional<SessionModelRowState>& model)
{
    // The row is hidden only when a model is present, its catalogue is loaded and it is
    // switchable; no model at all shows the row.
    return !(model && model->catalogLoaded && model->switchable);
}

QString modelInfoLabel(const std::optional<SessionModelRowState>& model)
{
    if (!model) return QStringLiteral("Model unknown");
    // Failure and loading are tested before the label, so a label already known is not shown
    // during either phase.
    if (model->phase == SessionModelRowState::Phase::failed)
        return QStringLiteral("Could not load: ") + model->errorMessage;
    if (model->phase == SessionModelRowState::Phase::loading) return QStringLiteral("Loading\u2026");
    if (model->currentLabel) return *model->currentLabel;
    return QStringLiteral("Model unknown");
}

std::optional<double> contextRatio(const SessionUsage& usage)
{
    if (!usage.contextUsed || !usage.contextWindow || *usage.contextWindow <= 0) return std::nullopt;
    const double r = double(*usage.contextUsed) / double(*usage.contextWindow);
    if (!std::isfinite(r)) return std::nullopt;
    // Use beyond the window is capped: 250000 of 200000 gives 1.25, returned as 1.0 and shown as
    // 100%.
    return std::clamp(r, 0.0, 1.0);
}

qint64 percent(double ratio)
{
    const double value = std::round(ratio * 100); // std::round rounds halves away from zero
    if (!std::isfinite(value)) return 0;
    // The bounds keep the cast within qint64, as converting an out-of-range double is undefined. A
    // ratio of 0.125 gives 12.5 and rounds to 13.
    return qint64(std::clamp(value, -1e15, 1e15));
}

QString contextValue(const SessionUsage& usage)
{
    if (const auto r = contextRatio(usage))
        return QString::number(percent(*r)) + QStringLiteral("% of ") + SessionUsage::formatTokens(*usage.contextWindow);
    return SessionUsage::formatTokens(usage.totalTokens) + QStringLiteral(" tokens");
}

QString tokenLine(const SessionUsage& usage)
{
    // Compares before adding, because signed overflow is undefined; a sum too large stays at the
    // qint64 maximum.
    const qint64 cache = (usage.cacheReadTokens > std::numeric_limits<qint64>::max() - usage.cacheWriteTokens)
                             ? std::numeric_limits<qint64>::max()
                             : usage.cacheReadTokens + usage.cacheWriteTokens;
    return SessionUsage::formatTokens(usage.totalTokens) + QStringLiteral(" tokens \u00B7 in ") +
           SessionUsage::formatTokens(usage.inputTokens) + QStringLiteral(" \u00B7 out ") +
           SessionUsage::formatTokens(usage.outputTokens) + QStringLiteral(" \u00B7 cache ") +
           SessionUsage::formatTokens(cache);
}

QString costLabel(const SessionUsage& usage)
{
    return usage.isApiValueEstimate() ? QStringLiteral("API value") : QStringLiteral("Cost");
}

std::optional<QString> costValue(const SessionUsage& usage)
{
    std::optional<QString> cost = usage.formattedCost();
    // Swaps a leading tilde for the approximation sign and a space: "~$1.20" becomes "≈ $1.20".
    // Other texts, and an absent cost, pass through unchanged.
    if (cost && cost->startsWith(QLatin1Char('~'))) return QStringLiteral("\u2248 ") + cost->mid(1);
    return cost;
}

} // namespace tolvane::SessionInformationCardText
