/*
 * Decides which connection error text to show after each request, keeping a separate error policy
 * per policy ID. An outcome is classified, recorded in that policy with the current uptime, and
 * reported when a failure yields a text to show. The notice methods only read the texts the
 * policies currently display, so they change nothing.
 */
#include "TolvaneKit/stores/fleet/FleetConnectionGate.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/RequestProgress.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/stores/rail/RailConnectionErrorReporter.h"

namespace tolvane {

FleetConnectionGate::FleetConnectionGate(Parts parts) : m_parts(std::move(parts)) {}

std::optional<QString> FleetConnectionGate::gate(std::exception_ptr error, const QString& policyID,
                                                 const QString& endpoint, std::optional<MachineID> machine,
                                                 qint64 sinceUptimeMs)
{
    // Works on a copy, a default policy if the ID is new; nothing lasts until it is written back
    // at the end.
    RailErrorPolicy policy = m_policies.value(policyID);
    const qint64 now = m_parts.clock->uptimeMs();
    std::optional<QString> shown;
    if (!error) {
        policy.record(RailErrorPolicy::Outcome::success(), now);
    } else if (APIError::from(error).kind() == APIError::Case::cancelled) {
        policy.record(RailErrorPolicy::Outcome::cancelled(), now);
        // A cancelled request brings no new message and no report; the caller gets what is already
        // displayed.
        shown = policy.displayedMessage;
    } else {
        // Without a machine the text names the server, while the report's machine field stays
        // unset.
        const MachineID who = machine.value_or(MachineID::server());
        const QString subject = m_parts.displayName ? m_parts.displayName(who) : who.rawValue;
        const QString description = APIError::from(error).errorDescription();
        RailErrorPolicy::Outcome outcome = RailErrorPolicy::outcome(error, description);
        // Only plain failures get the text that names the subject, and timeouts among them are
        // recorded as their own kind. Other outcomes go to the policy unchanged.
        if (outcome.kind == RailErrorPolicy::Outcome::Kind::failure) {
            const QString text = RequestProgress::failureMessageFor(subject, error, requestBudgetSeconds);
            outcome = RequestProgress::isTimeout(error) ? RailErrorPolicy::Outcome::timedOut(text)
                                                        : RailErrorPolicy::Outcome::failure(text);
        }
        shown = policy.record(outcome, now);
        if (shown && m_parts.reporter) {
            RailConnectionErrorReport report;
            report.endpoint = endpoint;
            if (machine) report.machine = machine->rawValue;
            report.error = error;
            report.elapsedMs = now - sinceUptimeMs;
            report.attempt = policy.consecutiveFailures;
            report.appState = m_parts.launched && m_parts.launched() ? QStringLiteral("foreground")
                                                                      : QStringLiteral("launching");
            // Whole seconds, rounded down: 2999 ms gives 2.
            report.secondsSinceForeground = (now - m_parts.createdAt) / 1000;
            report.shown = true;
            m_parts.reporter->report(report, m_parts.client);
        }
    }
    // A policy back in its default state is removed, since a missing entry reads the same.
    if (policy == RailErrorPolicy{}) m_policies.remove(policyID);
    else m_policies.insert(policyID, policy);
    return shown;
}

std::optional<QString> FleetConnectionGate::railNotice() const
{
    QStringList texts;
    // The fixed key order sets the order of the texts, and equal ones appear once: X, Y, X is
    // shown as X and Y.
    for (const QString& key : {healthKey, serverCatalogKey, searchKey}) {
        auto it = m_policies.constFind(key);
        if (it == m_policies.cend() || !it->displayedMessage) continue;
        if (!texts.contains(*it->displayedMessage)) texts.append(*it->displayedMessage);
    }
    if (texts.isEmpty()) return std::nullopt;
    return texts.join(QStringLiteral(" \u00B7 "));
}

std::optional<QString> FleetConnectionGate::machineNotice(const MachineID& machine) const
{
    auto it = m_policies.constFind(machineKey(machine));
    if (it == m_policies.cend()) return std::nullopt;
    return it->displayedMessage;
}

} // namespace tolvane
