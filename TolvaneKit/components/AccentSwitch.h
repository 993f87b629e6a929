#pragma once
// A toggle drawn as a label at the leading edge and a small sliding switch at
// the trailing edge: a 38 x 22 capsule track (console accent when on, the
// secondary colour at 0.35 when off) with an 18-point white knob that slides
// with a 0.12 s ease-out. Only the switch takes clicks; the label does not.
// For accessibility the switch is one button element whose value is "1" when
// on and "0" when off; the label stays a separate element.

#include <QtWidgets/QAbstractButton>

class QLabel;
class QVariantAnimation;

namespace tolvane {

class AccentSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit AccentSwitch(const QString& label = {}, QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on) { setChecked(on); }
    QLabel* label() const { return m_label; }
    /// The track in widget coordinates (the only area that takes clicks).
    QRect trackRect() const;
    /// Where the knob stands: 0 at the leading end (off), 1 at the trailing end (on).
    qreal knobPosition() const { return m_knob; }

    static constexpr int kTrackWidth = 38;
    static constexpr int kTrackHeight = 22;
    static constexpr int kKnobInset = 2;
    static constexpr int kSpacing = 12;
    static constexpr int kMinimumGap = 8;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    /// A value set from code (also with the switch's signals blocked): the knob follows it.
    void checkStateSet() override;

private:
    void applyAppearance();
    void animateTo(bool on);

    QLabel* m_label;
    QVariantAnimation* m_animation;
    qreal m_knob = 0;
};

} // namespace tolvane
