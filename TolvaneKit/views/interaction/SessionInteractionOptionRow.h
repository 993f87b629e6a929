#pragma once
// One option of a CLI prompt as a tappable rounded row: the label (semibold)
// and its description under it, with a tick box before them when the prompt
// takes several options. A ticked row is tinted with the accent and outlined;
// a disabled row is drawn at 0.55 opacity and ignores clicks. The whole row is
// the hit area. It holds no state of its own: the caller says whether it is
// ticked and what a click means (`tapped`).

#include "TolvaneKit/models/interaction/SessionInteraction.h"

#include <QtWidgets/QAbstractButton>

class QLabel;

namespace tolvane {

class SessionInteractionOptionRow final : public QAbstractButton {
    Q_OBJECT
public:
    SessionInteractionOptionRow(SessionInteraction::Option option, bool multiSelect, bool selected, bool enabled,
                                QWidget* parent = nullptr);

    const SessionInteraction::Option& option() const { return m_option; }
    bool multiSelect() const { return m_multiSelect; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    QLabel* labelView() const { return m_label; }
    QLabel* descriptionView() const { return m_description; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SessionInteraction::Option m_option;
    bool m_multiSelect;
    bool m_selected;
    QLabel* m_label;
    QLabel* m_description = nullptr;
};

} // namespace tolvane
