/*
 * Chooses the words, tone and actions the owner sees for a session's continuity state, for the
 * answer to a restart request and for a machine's restore progress. The row builder switches on
 * the state's kind; for a pending update it combines the label, the detail sentence and the
 * actions, which share the same small tests of the queue state so that they agree. Version and
 * wait wording sits in helpers reused across the sentences. Nothing is stored between calls, but
 * machine names are looked up in the machine registry snapshot.
 */
#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"

#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

namespace tolvane {

namespace {

// An absent value matches nothing, and the comparison is exact, including case.
bool continuityPresentationIs(const std::optional<QString>& value, const char* text)
{
    return value && *value == QLatin1String(text);
}

bool continuityPresentationRestarting(const ContinuitySessionState& s)
{
    return continuityPresentationIs(s.queueState, "restarting");
}

// Both parts are needed: a session that is "waiting" without manualQueued is not shown as queued
// and keeps the restart-now action.
bool continuityPresentationQueued(const ContinuitySessionState& s)
{
    return s.manualQueued && continuityPresentationIs(s.queueState, "waiting");
}

} // namespace

QString ContinuityRowPresentation::bareVersion(const QString& version)
{
    // Callers put their own "v" in front, so a version sent as "v1.2" or as "1.2" shows the same.
    // Only one lower-case "v" goes: "vv1" gives "v1".
    return version.startsWith(QLatin1Char('v')) ? version.mid(1) : version;
}

QString ContinuityRowPresentation::versionText(const std::optional<QString>& version)
{
    if (!version || version->isEmpty()) return {};
    return QStringLiteral(" (v") + bareVersion(*version) + QLatin1Char(')');
}

// Worded to follow a subject, as in "it waits for your answer"; waitLine holds the form that
// stands alone. An unknown reason gives none, so each caller can supply its own ending.
std::optional<QString> ContinuityRowPresentation::waitClause(const std::optional<QString>& waitReason)
{
    if (continuityPresentationIs(waitReason, "busy")) return QStringLiteral("waits for its current turn");
    if (continuityPresentationIs(waitReason, "needs_you")) return QStringLiteral("waits for your answer");
    return std::nullopt;
}

QString ContinuityRowPresentation::updateLabel(const ContinuitySessionState& s)
{
    // A session that is restarting falls through to "Update pending"; updateDetail and the spinner
    // are what show the restart.
    if (continuityPresentationIs(s.queueState, "kept")) return QStringLiteral("Kept on current version");
    if (continuityPresentationQueued(s)) return QStringLiteral("Restart queued");
    return QStringLiteral("Update pending");
}

QString ContinuityRowPresentation::updateDetail(const ContinuitySessionState& s)
{
    // Returns before the target version is added, since this sentence names the version the
    // session stays on: a fromVersion of "v1.4.0" gives "Kept on v1.4.0".
    if (continuityPresentationIs(s.queueState, "kept") || continuityPresentationIs(s.detail, "auto_update_off"))
        return s.fromVersion ? QStringLiteral("Kept on v") + bareVersion(*s.fromVersion)
                             : QStringLiteral("Kept on current version");
    QString sentence;
    // The first match wins, so the order matters. "needs_you" comes before the "pending" queue
    // state, but "busy" comes after it: pending and busy together read "Update pending", not
    // "Updates after this turn". The detail code is the weakest hint, and a missing or unknown one
    // ends as "Update waiting".
    if (continuityPresentationRestarting(s)) sentence = QStringLiteral("Restarting now");
    else if (continuityPresentationQueued(s))
        sentence = QStringLiteral("Restart queued — it ")
            + waitClause(s.waitReason).value_or(QStringLiteral("runs as soon as this session is idle"));
    else if (continuityPresentationIs(s.waitReason, "needs_you")) sentence = QStringLiteral("Restart waits for your answer");
    else if (continuityPresentationIs(s.queueState, "pending")) sentence = QStringLiteral("Update pending");
    else if (continuityPresentationIs(s.detail, "busy_timeout")) sentence = QStringLiteral("Update pending");
    else if (continuityPresentationIs(s.waitReason, "busy")) sentence = QStringLiteral("Updates after this turn");
    else if (!s.detail) sentence = QStringLiteral("Update waiting");
    else if (continuityPresentationIs(s.detail, "busy")) sentence = QStringLiteral("Updates after this turn");
    else if (continuityPresentationIs(s.detail, "attached"))
        sentence = QStringLiteral("Updates when this session is closed in the terminal");
    else sentence = QStringLiteral("Update waiting");
    // The target version follows whichever sentence was chosen, as in "Updates after this turn
    // (v2.0.1)", and adds nothing when it is unknown.
    return sentence + versionText(s.toVersion);
}

QString ContinuityRowPresentation::updatedSentence(const ContinuitySessionState& s)
{
    return s.toVersion ? QStringLiteral("Updated to v") + bareVersion(*s.toVersion) : QStringLiteral("Updated");
}

std::optional<QString> ContinuityRowPresentation::waitLine(const std::optional<QString>& waitReason)
{
    if (continuityPresentationIs(waitReason, "busy")) return QStringLiteral("Waiting for its current turn");
    if (continuityPresentationIs(waitReason, "needs_you")) return QStringLiteral("Waiting for your answer");
    return std::nullopt;
}

QString ContinuityRowPresentation::restartSentence(const std::optional<ContinuityRestartAnswer>& answer,
                                                   const std::optional<QString>& title)
{
    // The caller's title wins over the one in the answer; an empty title still counts as given.
    const std::optional<QString> name = title ? title : (answer ? answer->title : std::nullopt);
    const bool restarting = answer && continuityPresentationIs(answer->state, "restarting");
    const bool queued = answer && continuityPresentationIs(answer->state, "queued");
    // Covers a missing answer as well as an unknown state, and promises nothing about the restart.
    // Past this return the answer is known to be set, which the dereferences below rely on.
    if (!restarting && !queued)
        return name.value_or(QStringLiteral("The session")) +
            QStringLiteral(": the server accepted the request; its status will show what happens next.");
    const QString version = versionText(answer->toVersion);
    // The name is an optional addition here: "Restarting now (v2.0) — Docs." or just "Restarting
    // now (v2.0)."
    if (restarting)
        return QStringLiteral("Restarting now") + version + (name ? QStringLiteral(" — ") + *name : QString()) +
            QLatin1Char('.');
    return QStringLiteral("Queued — ") + name.value_or(QStringLiteral("this session")) + QLatin1Char(' ') +
        waitClause(answer->waitReason).value_or(QStringLiteral("restarts when it is idle")) + version + QLatin1Char('.');
}

QString ContinuityRowPresentation::machineName(const QString& machine)
{
    if (const std::optional<MachineRow> row = MachineRegistrySnapshot::row(MachineID(machine))) return row->shortName;
    return machine;
}

std::optional<QString> ContinuityRowPresentation::banner(const std::optional<ContinuityMachine>& machine)
{
    if (!machine || !machine->restoring) return std::nullopt;
    // All values go into one arg() call, which replaces them in a single pass, so a "%" sequence
    // inside a machine name is not taken for a placeholder. That overload takes strings, hence the
    // number conversions. A total of 3 with 1 done gives "Restoring 3 sessions on <name>… 1/3".
    return QStringLiteral("Restoring %1 session%2 on %3… %4/%1")
        .arg(QString::number(machine->total), machine->total == 1 ? QString() : QStringLiteral("s"),
             machineName(machine->machine), QString::number(machine->done));
}

std::optional<ContinuityRowPresentation> ContinuityRowPresentation::make(const std::optional<ContinuitySessionState>& state)
{
    if (!state) return std::nullopt;
    const ContinuitySessionState& s = *state;
    ContinuityRowPresentation p;
    switch (s.state.kind) {
    case ContinuitySessionState::Kind::reconnecting:
        p.label = QStringLiteral("Reconnecting…");
        p.tone = Tone::muted;
        p.spinner = true;
        p.dim = true;
        return p;
    case ContinuitySessionState::Kind::restored:
        p.label = QStringLiteral("Restored");
        p.tone = Tone::ok;
        return p;
    case ContinuitySessionState::Kind::failed:
        p.label = QStringLiteral("Couldn't reopen — ") + s.reasonText.value_or(QStringLiteral("unknown reason"));
        p.detail = s.cwd.value_or(QString());
        p.tone = Tone::error;
        // Starting fresh is offered only when the state allows it; retry and dismiss are there for
        // every failure.
        p.actions = s.startFresh ? QList<Action>{Action::retry, Action::startFresh, Action::dismiss}
                                 : QList<Action>{Action::retry, Action::dismiss};
        return p;
    case ContinuitySessionState::Kind::updatePending:
        p.label = updateLabel(s);
        p.detail = updateDetail(s);
        p.tone = Tone::info;
        p.spinner = continuityPresentationRestarting(s);
        // A queued restart can be cancelled, and one already running offers no action. Everything
        // else, a kept session included, can be restarted now.
        if (continuityPresentationQueued(s)) p.actions = {Action::cancelQueue};
        else if (!continuityPresentationRestarting(s)) p.actions = {Action::restartNow};
        // Set for this kind alone; in the others it stays unset, which differs from a switch that
        // is off. A missing autoUpdate counts as on.
        p.autoToggle = s.autoUpdate.value_or(true);
        return p;
    case ContinuitySessionState::Kind::updated:
        p.label = updatedSentence(s);
        p.tone = Tone::ok;
        return p;
    case ContinuitySessionState::Kind::other: break;
    }
    // Reached for the kind "other", which gives the row nothing to show.
    return std::nullopt;
}

} // namespace tolvane
