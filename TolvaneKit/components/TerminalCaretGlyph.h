#pragma once
// The little prompt sign, ">" then "_", that nods while an agent works: the
// chevron tilts and bobs, the underscore slides. Two ways to draw it:
//
// - layer drawing (`useCoreAnimation` or `animated`, and no Reduce Motion):
//   both glyphs are rendered once into images for the widget's size, backing
//   scale and identity ("caret-<dark>-<tint>"), then posed from the wall clock
//   (1.2-second cycle, every caret in step). While it moves, a frame timer
//   repaints only the glyph's own 28 x 22 rectangle; switching `animated`
//   keeps the images and only starts or stops the motion;
// - text drawing: posed from the caller's `phase` (at rest with Reduce
//   Motion), in the widget's foreground colour; the tint is not used.
//
// Fixed at 28 x 22 points, hidden from accessibility and never a hit target.

#include "TolvaneKit/models/animation/TerminalCaretPose.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class QTimer;

namespace tolvane {

class Clock;

class TerminalCaretGlyph : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameWidth = 28;
    static constexpr int frameHeight = 22;
    static constexpr int frameIntervalMs = 33;

    /// `clock` (not owned) gives the wall time of the layer drawing; null is
    /// the system clock.
    TerminalCaretGlyph(double phase, bool reduceMotion, bool animated, bool useCoreAnimation, const QColor& tint,
                       Clock* clock = nullptr, QWidget* parent = nullptr);

    void setPhase(double phase);
    void setReduceMotion(bool reduceMotion);
    void setAnimated(bool animated);
    void setUseCoreAnimation(bool use);
    void setTint(const QColor& tint);

    /// True when the layer drawing is chosen.
    bool usesLayer() const { return (m_useCoreAnimation || m_animated) && !m_reduceMotion; }
    /// The pose drawn now.
    TerminalCaretPose currentPose() const;
    /// "caret-<true|false>-<tint>": rebuilding the images follows its changes.
    QString identity() const;
    /// How many times the layer images were built (tests).
    int layerBuilds() const { return m_layerBuilds; }
    /// Whether the frame timer runs.
    bool isMoving() const;

    QSize sizeHint() const override { return {frameWidth, frameHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ensureLayer();
    void clearLayer();
    void updateMotion();
    void paintGlyphs(QPainter& painter, const TerminalCaretPose& pose, const QImage* chevron, const QImage* underscore,
                     const QColor& color);

    double m_phase;
    bool m_reduceMotion;
    bool m_animated;
    bool m_useCoreAnimation;
    QColor m_tint;
    Clock* m_clock;
    QTimer* m_frames;
    // What the layer images were built for.
    QString m_builtIdentity;
    qreal m_builtScale = 0;
    QImage m_chevron;
    QImage m_underscore;
    int m_layerBuilds = 0;
};

} // namespace tolvane
