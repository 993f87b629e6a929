#pragma once
// The title button of a session header: the host's logo (23 x 23), the title
// at 16.5 points semibold with a down chevron, and under it the status dot
// (grey when no activity is known) and the subtitle, which shimmers as a
// working word while the activity pulses. The whole rectangle takes presses;
// at least 48 points high. While it pulses, a frame timer repaints only the
// second line, and only while animation is allowed (`setAnimating`).

#include "TolvaneKit/models/sessionactions/SessionActivity.h"

#include <QtWidgets/QAbstractButton>

#include <optional>

class QTimer;

namespace tolvane {

class Clock;

class SessionHeaderTitleButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int minimumRowHeight = 48;
    static constexpr int logoSide = 23;
    static constexpr int horizontalPadding = 8;
    static constexpr int frameIntervalMs = 50;

    /// `logo` may be null; the button takes ownership.
    SessionHeaderTitleButton(QWidget* logo, Clock* clock, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& subtitle, const std::optional<SessionActivity>& status);
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    const std::optional<SessionActivity>& status() const { return m_status; }
    /// True while the subtitle shimmers (a pulsing activity).
    bool shimmers() const { return m_status && m_status->pulses(); }

    /// Whether motion may run (the animation gate, the surface's visibility
    /// and Reduce Motion, decided by the host).
    void setAnimating(bool animating);
    bool isMoving() const;

    /// "<title>, <subtitle>[, <status label>]. Session details and model".
    static QString accessibilityLabel(const QString& title, const QString& subtitle,
                                      const std::optional<SessionActivity>& status);

    /// The rectangles the button paints its two lines into.
    QRectF titleRect() const;
    QRectF secondLineRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateMotion();
    double textLeft() const;

    QWidget* m_logo;
    Clock* m_clock;
    QTimer* m_frames;
    QString m_title;
    QString m_subtitle;
    std::optional<SessionActivity> m_status;
    bool m_animating = true;
};

} // namespace tolvane
