#pragma once
// The part of the screen an arrow-key pad may roam when an on-screen keyboard
// and a bottom safe area take room, and a clamp that keeps the pad clear of one
// obstacle.

#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include <optional>

namespace tolvane::DPadRoamingBounds {

/// The roaming area: the overlap of `root` and `terminal` across, from their
/// lower top edge down to root's bottom less `safeBottom`, raised above a keyboard
/// that reaches root's bottom, spans at least 0.8 of its width and overlaps it.
QRectF area(const QRectF& root, const QRectF& terminal, double safeBottom, std::optional<QRectF> keyboard);

/// `point` clamped into `area` for a pad of size `pad`; when the pad would overlap
/// `avoiding`, the nearest of the four places beside the obstacle that does not
/// (left, right, above, below on ties), else the clamped point.
QPointF clamp(QPointF point, const QRectF& area, QSizeF pad, std::optional<QRectF> avoiding);

/// Whether two rectangles share interior area (touching edges do not overlap).
bool overlaps(const QRectF& a, const QRectF& b);

} // namespace tolvane::DPadRoamingBounds
