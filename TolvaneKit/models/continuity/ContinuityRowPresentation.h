#pragma once
// What a session row shows of its continuity state: a short label, a detail
// line, a tone, a spinner, dimming, the offered actions and the automatic
// update switch; with the update label and detail sentences the rail's
// update mark uses. Pure functions.

#include "TolvaneKit/models/continuity/ContinuityStatus.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct ContinuityRowPresentation {
    enum class Tone { muted, ok, error, info };
    enum class Action { retry, startFresh, dismiss, restartNow, cancelQueue };

    QString label;
    QString detail;
    Tone tone = Tone::muted;
    bool spinner = false;
    bool dim = false;
    QList<Action> actions;
    std::optional<bool> autoToggle;

    /// None for no state or a state this client does not know.
    static std::optional<ContinuityRowPresentation> make(const std::optional<ContinuitySessionState>& state);
    /// "Kept on current version", "Restart queued" or "Update pending".
    static QString updateLabel(const ContinuitySessionState& state);
    /// The sentence that says when an update-pending session is updated.
    static QString updateDetail(const ContinuitySessionState& state);
    /// "waits for its current turn" / "waits for your answer"; none otherwise.
    static std::optional<QString> waitClause(const std::optional<QString>& waitReason);
    /// " (v<bare version>)", or empty without a version.
    static QString versionText(const std::optional<QString>& version);
    /// The version without one leading "v".
    static QString bareVersion(const QString& version);
    /// "Updated to v<bare version>", or "Updated" without a version.
    static QString updatedSentence(const ContinuitySessionState& state);
    /// "Waiting for its current turn" / "Waiting for your answer"; none otherwise.
    static std::optional<QString> waitLine(const std::optional<QString>& waitReason);
    /// The owner's report of the server's answer to a restart-now tap.
    static QString restartSentence(const std::optional<ContinuityRestartAnswer>& answer,
                                   const std::optional<QString>& title);
    /// "Restoring N session(s) on <name>… done/total" while the machine restores.
    static std::optional<QString> banner(const std::optional<ContinuityMachine>& machine);
    /// The machine's short name in the registry, else its id.
    static QString machineName(const QString& machine);

    bool operator==(const ContinuityRowPresentation&) const = default;
};

} // namespace tolvane
