#pragma once
// The one-line continuity state of a session row: an optional spinner, the
// label in its tone's colour and the detail after a "·", cut to the width.

#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"
#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>

class QPainter;

namespace tolvane::ContinuityBadge {

/// The text drawn: label, or label + " · " + detail.
QString text(const ContinuityRowPresentation& presentation);
QColor toneColor(ContinuityRowPresentation::Tone tone, ColorScheme scheme);
/// Draws the entry's presentation (nothing without one) on one line.
void paint(QPainter& painter, const QRectF& rect, const std::optional<ContinuitySessionState>& entry,
           const QFont& font, ColorScheme scheme, qint64 wallMs);

} // namespace tolvane::ContinuityBadge
