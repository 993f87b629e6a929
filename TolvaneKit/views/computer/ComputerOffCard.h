#pragma once
// The card over the picture while the screen still reads the computer's
// state ("Checking your computer…", id "computer-checking-card", a spinner),
// while it is off ("Your computer is off", "Turn on" — "computer-turn-on" —
// id "computer-off-card") and while it starts ("Starting your computer…" with
// a disabled "Starting…"). At most 320 pt wide. The screen picks the mode.

#include "TolvaneKit/views/computer/ComputerCard.h"

namespace tolvane {

class ActivitySpinner;

class ComputerOffCard : public ComputerCard {
    Q_OBJECT
public:
    enum class Mode { checking, off, starting };
    static constexpr int cardWidth = 320;

    explicit ComputerOffCard(QWidget* parent = nullptr);

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    /// "computer-turn-on"; hidden while checking.
    ComputerCapsuleButton* button() const { return m_button; }

Q_SIGNALS:
    void turnOnPressed();

private:
    Mode m_mode = Mode::checking;
    ComputerCapsuleButton* m_button;
    ActivitySpinner* m_spinner;
};

} // namespace tolvane
