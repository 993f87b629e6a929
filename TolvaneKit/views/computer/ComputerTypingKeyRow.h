#pragma once
// A sideways-scrolling strip of capsule buttons for the keys a remote page
// needs that the stage's typing does not give: (the keyboard toggle, only
// when asked for) "Tab", "Esc", "←", "→", "↑", "↓", "Paste" and "Website",
// ids "computer-key-tab" … "computer-key-paste", "computer-goto-website". A
// fade lies over its trailing edge. It only reports presses.

#include <QtWidgets/QScrollArea>

namespace tolvane {

class ComputerCapsuleButton;

class ComputerTypingKeyRow : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int rowHeight = 38;

    ComputerTypingKeyRow(bool keyboardShown, bool showsKeyboard, QWidget* parent = nullptr);

    /// The buttons, left to right.
    QList<ComputerCapsuleButton*> buttons() const { return m_buttons; }

Q_SIGNALS:
    void keyboardPressed();
    /// A key's name: "Tab", "Escape", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown".
    void keyPressed(const QString& name);
    void pastePressed();
    void websitePressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<ComputerCapsuleButton*> m_buttons;
    QWidget* m_fade;
};

} // namespace tolvane
