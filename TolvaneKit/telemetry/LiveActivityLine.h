#pragma once
// One line of the live activity panel: a recorded event's sequence number,
// the wire name of its kind, what it was about and its outcome. The label is
// the first present of the target's label, the target's action, the "path"
// detail, the event's key, the "keyClass" detail, else "App event" (a detail
// shown as text: an integer in decimal, a Boolean as "true"/"false"). Lines
// run newest first. Pure.

#include "TolvaneKit/telemetry/InteractionEvent.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct LiveActivityLine {
    qint64 id = 0;
    QString kind;
    QString label;
    std::optional<InteractionOutcome> outcome;

    friend bool operator==(const LiveActivityLine&, const LiveActivityLine&) = default;
};

namespace LiveActivityLines {

QString labelOf(const InteractionEvent& event);
LiveActivityLine lineOf(const InteractionEvent& event);
/// `recent` (oldest first) as lines, newest first.
QList<LiveActivityLine> fromRecent(const QList<InteractionEvent>& recent);
/// The three canned lines of the fixture and previews.
QList<LiveActivityLine> preview();
/// "RESPONDED", "NO_STATE_CHANGE", "ERROR" or "INTERRUPTED".
QString outcomeWord(InteractionOutcome outcome);
/// Whether the outcome word is drawn in amber (no state change, error) rather than muted.
bool isAmber(InteractionOutcome outcome);

} // namespace LiveActivityLines
} // namespace tolvane

Q_DECLARE_METATYPE(tolvane::LiveActivityLine)
