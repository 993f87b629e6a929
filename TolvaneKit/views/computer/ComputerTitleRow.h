#pragma once
// The row of the session information sheet's "Computer" section: the
// "display" symbol, "Computer", room for the Computer's status, and a
// chevron. Pressing it (accessible "Open your computer", id
// "computer-title-row") asks the sheet to open the Computer screen.

#include <QtWidgets/QAbstractButton>

namespace tolvane {

class ComputerTitleRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit ComputerTitleRow(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvane
