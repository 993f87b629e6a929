#pragma once
// A message bubble as a picture, for "Copy as image" and "Save image": the
// bubble widget laid out 680 points wide with 16 points of padding on the
// opaque window colour of a chosen scheme, PNG encoding, and a file name.

#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>

class QWidget;

namespace tolvane::ChatBubbleImageRenderer {

inline constexpr int width = 680;
inline constexpr int padding = 16;
/// The tallest bitmap the raster engine can paint, in pixels.
inline constexpr int maxPixelHeight = 32767;
/// What the caller shows when no image could be made.
inline constexpr const char* failureText = "Could not make the image.";

/// Renders `bubble` (a widget without a parent; it is lent to the renderer
/// for the call and handed back without a parent) in `scheme` at
/// max(scale, 1) pixels per point. None when the picture would pass the
/// raster limit or cannot be painted. Main thread.
std::optional<QImage> render(QWidget* bubble, ColorScheme scheme, double scale);
/// None when encoding fails.
std::optional<QByteArray> pngData(const QImage& image);
/// "Tolvane message yyyy-MM-dd HH.mm.png" in local time.
QString suggestedFileName(const QDateTime& date);

} // namespace tolvane::ChatBubbleImageRenderer
