#pragma once
// The texts of the "Session information" card, pure: the Model row's label,
// the context gauge's share and text, the cost row's label and value and the
// token line under the context row.

#include "TolvaneKit/models/usage/SessionUsage.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane {

/// What the card reads of a session's model store.
struct SessionModelRowState {
    enum class Phase { idle, loading, loaded, failed };
    Phase phase = Phase::idle;
    QString errorMessage;
    bool catalogLoaded = false;
    bool switchable = false;
    std::optional<QString> currentLabel;

    bool operator==(const SessionModelRowState&) const = default;
};

namespace SessionInformationCardText {

/// The Model row is left out when the catalogue is loaded and switchable.
bool showsModelRow(const std::optional<SessionModelRowState>& model);
/// "Model unknown", "Could not load: <message>", "Loading…" or the current label.
QString modelInfoLabel(const std::optional<SessionModelRowState>& model);

/// used / window capped at 1; none without both figures or with a window of 0.
std::optional<double> contextRatio(const SessionUsage& usage);
/// The share as a whole percent, halves away from zero.
qint64 percent(double ratio);
/// "64% of 200K", or "<total> tokens" without a gauge.
QString contextValue(const SessionUsage& usage);
/// "<total> tokens · in <in> · out <out> · cache <read + write>".
QString tokenLine(const SessionUsage& usage);
/// "API value" for an estimate of a "claude" or "codex" session, else "Cost".
QString costLabel(const SessionUsage& usage);
/// The formatted cost with a leading "~" shown as "≈ "; none without a cost.
std::optional<QString> costValue(const SessionUsage& usage);

} // namespace SessionInformationCardText
} // namespace tolvane
