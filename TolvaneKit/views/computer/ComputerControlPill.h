#pragma once
// The accent capsule with which the owner takes a slot's mouse and keyboard
// ("Take control") or gives them back ("Give back", "Give back to " + the
// agent's title), id "computer-control-pill", its note as the tooltip. What
// it says and asks for is `ComputerLabels::pillAction`; pressing it reports
// the mode and agent (`acted`). With an input mode and while the owner is in
// control, a Touch / Trackpad switch ("computer-input-mode") stands beside
// it; the desktop screen gives no input mode, so the pill stands alone.

#include "TolvaneKit/models/computer/ComputerLabels.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace tolvane {

class ComputerCapsuleButton;

class ComputerControlPill : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<ComputerStatus> status;
        std::optional<ComputerAgent> rememberedAgent;
        std::optional<bool> isTrackpad;
        /// None hides the input-mode switch.
        std::function<void(bool)> onInputModeChange;
        bool compact = false;
    };

    explicit ComputerControlPill(QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const ComputerPillAction& action() const { return m_action; }
    ComputerCapsuleButton* pill() const { return m_pill; }
    QWidget* inputModeSwitch() const { return m_switch; }

Q_SIGNALS:
    void acted(const QString& mode, const std::optional<tolvane::ComputerAgent>& agent);

private:
    Inputs m_inputs;
    ComputerPillAction m_action;
    QWidget* m_switch;
    ComputerCapsuleButton* m_touch;
    ComputerCapsuleButton* m_trackpad;
    ComputerCapsuleButton* m_pill;
};

} // namespace tolvane
