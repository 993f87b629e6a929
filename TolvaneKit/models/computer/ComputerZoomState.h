#pragma once
// The zoom and pan of one Computer slot's stage, with every geometric rule of
// the stage. The remote page is 1280 × 800 page points (aspect 1.6). At scale
// 1 the page spans the viewport's width; a viewport wider than 1.6 : 1 shows
// it taller than the viewport, a taller one stretches it to the viewport's
// height. The offset is the top-left corner of the visible part of the zoomed
// content, in viewport points (y down), always kept within 0 … the content
// size less the viewport. Scale stays within 1 … 4. The fit state is scale 1
// at offset (0, 0). Pure.

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

namespace tolvane {

struct ComputerPagePoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ComputerPagePoint&, const ComputerPagePoint&) = default;
};

struct ComputerZoomState {
    static constexpr double fit = 1.0;
    static constexpr double maxScale = 4.0;
    static constexpr double step = 0.25;
    static constexpr double stageWidth = 1280.0;
    static constexpr double stageHeight = 800.0;
    static constexpr double stageAspect = 1.6;

    double scale = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;

    bool isFit() const { return *this == ComputerZoomState{}; }
    QPointF offset() const { return {offsetX, offsetY}; }
    friend bool operator==(const ComputerZoomState&, const ComputerZoomState&) = default;

    /// A value that is not finite gives 1; otherwise the value within 1 … 4.
    static double clamp(double value);
    /// The largest 1.6 size inside `size`; (0, 0) when a side is 0 or less.
    static QSizeF aspectFitStage(const QSizeF& size);

    /// Scale 1, offset (0, 0): the "Fit" action.
    void reset() { *this = ComputerZoomState{}; }
    /// The page at scale 1: the viewport's width, and the larger of its height and width ÷ 1.6.
    QSizeF fitWidthSize(const QSizeF& viewport) const;
    /// `fitWidthSize` × scale.
    QSizeF contentSize(const QSizeF& viewport) const;
    QPointF clampedOffset(const QPointF& point, const QSizeF& viewport) const;
    void setOffset(const QPointF& point, const QSizeF& viewport);
    /// A positive delta moves the view towards the page's right and bottom.
    void pan(const QPointF& delta, const QSizeF& viewport);
    /// Re-limits the offset (after the viewport changed size).
    void revalidate(const QSizeF& viewport);
    /// Zooms to `target` (clamped) keeping the content under `anchor` in place.
    void zoomTo(double target, const QPointF& anchor, const QSizeF& viewport);
    /// Zooms to `target` (clamped) putting the unscaled picture point under `anchor`.
    void zoomTo(double target, const QPointF& picture, const QPointF& anchor, const QSizeF& viewport);
    void synchronize(double newScale, const QPointF& newOffset, const QSizeF& viewport);
    /// One quarter up or down around the viewport's centre, snapping to quarters.
    void stepIn(const QSizeF& viewport);
    void stepOut(const QSizeF& viewport);

    bool canZoomIn() const { return scale < 3.999; }
    bool canZoomOut() const { return scale > 1.001; }
    bool isZoomed() const { return canZoomOut(); }
    /// scale × 100, rounded half away from zero.
    int percent() const;
    /// "125%".
    QString percentLabel() const;

    /// Page coordinates (0 … 1280, 0 … 800) of a viewport point, rounded half away from zero.
    ComputerPagePoint pagePoint(const QPointF& viewPoint, const QSizeF& viewport) const;
    /// (offset + view point) ÷ content size: a fraction of the page, not limited.
    QPointF remotePoint(const QPointF& viewPoint, const QSizeF& viewport) const;
    /// (view point + offset) ÷ scale.
    QPointF picturePoint(const QPointF& viewPoint) const;
    /// Scrolls vertically so that the page fraction `point` sits 42 % down the viewport.
    void keepRemotePointVisible(const QPointF& point, const QSizeF& viewport);
};

} // namespace tolvane
