#pragma once
// Sizes and texts of the chips that show attachments in a conversation's
// dock: the width of a dock picture from its pixel size, progress clamped for
// drawing and its percent text. Pure.

#include <QtCore/QString>

namespace tolvane::AttachmentChipGeometry {

inline constexpr double dockPictureHeight = 64;
inline constexpr double dockPictureMaxWidth = 96;
inline constexpr double tileSize = 116;

/// pixelWidth × 64 / max(pixelHeight, 1), clamped to 1…96.
double dockPictureWidth(double pixelWidth, double pixelHeight);
/// Progress clamped to 0…1; negative or undefined gives 0.
double clampedProgress(double progress);
/// "42 percent".
QString percentText(double progress);

} // namespace tolvane::AttachmentChipGeometry
