#pragma once
// Picks the tag a click names among the tagged controls that contain the
// click point: the smallest frame, then the more deeply nested one, then the
// one registered later.

#include "TolvaneKit/telemetry/TelemetryTapTag.h"

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include <optional>

namespace tolvane {

struct TelemetryTagCandidate {
    TelemetryTapTag tag;
    /// The control's frame in window coordinates.
    QRectF frameInWindow;
    /// 1 plus the number of ancestors: larger is more deeply nested.
    int depth = 1;
    /// The registration number.
    qint64 order = 0;
    bool isVisible = true;

    bool operator==(const TelemetryTagCandidate&) const = default;
};

namespace TelemetryTagMatcher {

/// The target of the best candidate containing `point`, or nothing. Invisible
/// candidates and empty frames are skipped.
std::optional<InteractionEvent::Target> resolve(QPointF point, const QList<TelemetryTagCandidate>& candidates);

} // namespace TelemetryTagMatcher

} // namespace tolvane
