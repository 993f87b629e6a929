/*
 * Turns pixel sizes and progress into bounded values for drawing, whatever number comes in.
 */
#include "TolvaneKit/models/attachments/AttachmentChipGeometry.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

double AttachmentChipGeometry::dockPictureWidth(double pixelWidth, double pixelHeight)
{
    if (!std::isfinite(pixelWidth) || !std::isfinite(pixelHeight)) return dockPictureHeight;
    // 50 × 100 pixels give 32; 200 × 100 give 128, cut to 96.
    const double width = pixelWidth * dockPictureHeight / std::max(pixelHeight, 1.0);
    return std::clamp(width, 1.0, dockPictureMaxWidth);
}

double AttachmentChipGeometry::clampedProgress(double progress)
{
    if (!std::isfinite(progress) || progress < 0) return 0;
    return std::min(progress, 1.0);
}

QString AttachmentChipGeometry::percentText(double progress)
{
    // Truncated, so 0.999 reads 99 and only full progress reads 100.
    const long long n = static_cast<long long>(std::trunc(clampedProgress(progress) * 100));
    return QStringLiteral("%1 percent").arg(n);
}

} // namespace tolvane
