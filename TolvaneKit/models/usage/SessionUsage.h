#pragma once
// A session's token and cost figures as "/api/home/sessions/usage" reports
// them, checked against the asked session, and the short texts that show
// them: compact token counts, the dollar text, a one-line summary and a
// multi-line breakdown.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionConversationTarget;
struct SessionUsage;

struct SessionUsageResponse {
    bool ok = false;
    MachineID machine;
    CLIKind cli;
    QString id;
    std::optional<bool> supported;
    std::optional<qint64> inputTokens;
    std::optional<qint64> outputTokens;
    std::optional<qint64> cacheReadTokens;
    std::optional<qint64> cacheWriteTokens;
    std::optional<qint64> totalTokens;
    std::optional<double> costUsd;
    std::optional<QString> costSource;
    std::optional<qint64> contextUsed;
    std::optional<qint64> contextWindow;
    std::optional<QString> model;
    std::optional<QString> error;

    /// "ok", "machine", "cli" and "id" required; the rest optional (absent or
    /// null reads as absent); counts must be whole numbers in range.
    static SessionUsageResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    /// The figures, when the answer is ok and echoes `target` exactly; none
    /// when usage is not supported or no tokens were counted. An answer that
    /// is not ok or names another session throws `APIError::decoding`
    /// ("session usage", the answer's error or "Usage response identity
    /// mismatch").
    std::optional<SessionUsage> validated(const SessionConversationTarget& target) const;
};

struct SessionUsage {
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    qint64 cacheReadTokens = 0;
    qint64 cacheWriteTokens = 0;
    qint64 totalTokens = 0;
    std::optional<double> costUsd;
    QString costSource = QStringLiteral("unknown");
    std::optional<qint64> contextUsed;
    std::optional<qint64> contextWindow;
    std::optional<QString> model;
    QString cli;

    bool isEmpty() const { return totalTokens <= 0; }
    /// An "estimated" cost of a "claude" or "codex" session: what it would
    /// cost at API prices while a subscription pays for it.
    bool isApiValueEstimate() const;
    static QString apiValueNote();

    /// 999, 1.2K, 10K, 1000K, 1M, 2.3M, 1000M, 1B, 25B.
    static QString formatTokens(qint64 count);
    /// "$0.42" below 10, whole dollars from 10 ("$1,235"), "~" in front for an
    /// estimate; none without a (finite) cost.
    std::optional<QString> formattedCost() const;
    /// "1.2M tokens · ~$13 API value · 32% of 200K".
    QString summary() const;
    /// Input/output, cache read/write, the model and the cost note, one per line.
    QString breakdown() const;

    bool operator==(const SessionUsage&) const = default;
};

} // namespace tolvane
