/*
 * Turns recorded events into display lines. A list is walked backwards and each event goes through
 * lineOf, which copies its number, kind and outcome and asks labelOf for the text. No state is
 * kept, so the same events give the same lines.
 */
#include "TolvaneKit/telemetry/LiveActivityLine.h"

namespace tolvane::LiveActivityLines {

namespace {

// An event without details and details without this name both give nothing, which lets labelOf
// move on to its next choice.
std::optional<QString> liveActivityDetailText(const InteractionEvent& event, const QString& name)
{
    if (!event.detail) return std::nullopt;
    const auto it = event.detail->constFind(name);
    if (it == event.detail->constEnd()) return std::nullopt;
    return it->displayText();
}

} // namespace

QString labelOf(const InteractionEvent& event)
{
    // These tests ask whether a value is present, not whether it has text: a label set to an empty
    // string still wins over the action.
    if (event.target && event.target->label) return *event.target->label;
    if (event.target && event.target->action) return *event.target->action;
    if (auto path = liveActivityDetailText(event, QStringLiteral("path"))) return *path;
    if (event.key) return *event.key;
    if (auto keyClass = liveActivityDetailText(event, QStringLiteral("keyClass"))) return *keyClass;
    return QStringLiteral("App event");
}

LiveActivityLine lineOf(const InteractionEvent& event)
{
    return {event.seq, toString(event.kind), labelOf(event), event.outcome};
}

QList<LiveActivityLine> fromRecent(const QList<InteractionEvent>& recent)
{
    QList<LiveActivityLine> out;
    out.reserve(recent.size());
    // Events numbered 1, 2, 3 come out as 3, 2, 1.
    for (auto it = recent.crbegin(); it != recent.crend(); ++it) out.append(lineOf(*it));
    return out;
}

QList<LiveActivityLine> preview()
{
    return {
        {3, QStringLiteral("tap"), QStringLiteral("Send"), InteractionOutcome::noStateChange},
        {2, QStringLiteral("request"), QStringLiteral("POST /api/home/session"), InteractionOutcome::responded},
        {1, QStringLiteral("click"), QStringLiteral("Open terminal"), InteractionOutcome::noStateChange},
    };
}

QString outcomeWord(InteractionOutcome outcome) { return toString(outcome); }

bool isAmber(InteractionOutcome outcome)
{
    return outcome == InteractionOutcome::noStateChange || outcome == InteractionOutcome::error;
}

} // namespace tolvane::LiveActivityLines
