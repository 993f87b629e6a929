#pragma once
// One decoded picture fitted into the space it is given, zoomable between 1
// and 6 times: Ctrl+wheel and the touchpad's pinch zoom (a new pinch
// multiplies the scale the last one left), a drag of at least 10 points
// moves a zoomed picture (from where the last drag ended; no bound), and a
// double-click goes back to the fitted picture. A pinch that ends at 1 and
// a double-click bring the shift back to zero with a 0.2-second ease-out.
// The shift is applied after the scaling, so it is not itself scaled.

#include <QtCore/QPointF>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class QVariantAnimation;

namespace tolvane {

class SessionAttachmentZoomableImage final : public QWidget {
    Q_OBJECT
public:
    static constexpr double minimumZoom = 1;
    static constexpr double maximumZoom = 6;
    static constexpr double dragThreshold = 10;
    /// One wheel notch with Ctrl zooms by this factor.
    static constexpr double wheelStep = 1.25;
    inline static const QString hint = QStringLiteral("Pinch to zoom. Double tap to reset.");

    SessionAttachmentZoomableImage(QImage image, QString name, QWidget* parent = nullptr);

    double zoom() const { return m_zoom; }
    double settledZoom() const { return m_settledZoom; }
    QPointF offset() const { return m_offset; }
    QPointF settledOffset() const { return m_settledOffset; }
    const QImage& image() const { return m_image; }
    /// Where the picture is drawn now (fitted, scaled about the centre, shifted).
    QRectF imageRect() const;

    // The gestures' arithmetic (magnification and translation relative to
    // the start of the gesture).
    void magnifyChanged(double magnification);
    void magnifyEnded();
    void panChanged(QPointF translation);
    void panEnded();
    /// Back to the fitted picture with no shift.
    void resetZoom();

Q_SIGNALS:
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void animateShiftHome();

    QImage m_image;
    double m_zoom = 1;
    double m_settledZoom = 1;
    QPointF m_offset;
    QPointF m_settledOffset;
    /// The shift drawn (follows `m_offset`, eased when it goes home).
    QPointF m_shownOffset;
    QVariantAnimation* m_home;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressAt;
    double m_pinch = 1;
};

} // namespace tolvane
