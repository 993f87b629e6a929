#pragma once
// The small icon a rail row shows when its session resumes on restart: the
// "arrow.clockwise.circle" symbol at 9 points, orange after a failed resume,
// secondary otherwise, at half opacity while paused. Its help text and
// spoken label are the record's badge text. Nothing at all without a badge
// text (a record that is not enabled).

#include "TolvaneKit/models/sessionactions/SessionResumeOnRestart.h"
#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <optional>

class QPainter;

namespace tolvane {

struct ResumeBadge {
    std::optional<SessionResumeOnRestart> status;

    /// Side of the drawn symbol.
    static constexpr double side = 11;

    bool isShown() const;
    /// 0 when not shown.
    double width() const { return isShown() ? side : 0; }
    QString help() const;
    bool isFailed() const;
    /// 0.5 while paused, else 1.
    double opacity() const;
    QColor color(ColorScheme scheme) const;
    void paint(QPainter& painter, const QRectF& rect, ColorScheme scheme) const;
};

} // namespace tolvane
