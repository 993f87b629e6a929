/*
 * Fixes the colour, low opacity and duration of the working dot and passes the word's arguments
 * straight on, leaving the drawing of both to WorkingLayers. No repaint is scheduled here, so
 * callers must paint again with a fresh wallMs to show motion.
 */
#include "TolvaneKit/components/rail/WorkingDot.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/WorkingLayers.h"
#include "TolvaneKit/models/animation/WorkingOpacityPulse.h"


namespace tolvane {

void WorkingDot::paint(QPainter& painter, const QRectF& rect, ColorScheme scheme, qint64 wallMs, bool animate)
{
    WorkingLayers::pulsingDot(painter, rect, RedesignPalette::statusWorking.resolve(scheme),
                              WorkingOpacityPulse::workingLowOpacity, WorkingOpacityPulse::workingDurationMs, wallMs,
                              animate);
}

void WorkingWord::paint(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                        const QColor& tint, qint64 wallMs, bool shimmer, bool animate)
{
    WorkingLayers::word(painter, rect, text, font, tint, wallMs, shimmer, animate);
}

} // namespace tolvane
