#pragma once
// How many approval cards are finished, and a two-step way to clear them:
// "Clear finished (N)", then "Confirm clearing N" or "Cancel". Shows nothing
// below one card; a change of the count ends a confirmation.

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class SupervisorClearFinishedControl : public QWidget {
    Q_OBJECT
public:
    explicit SupervisorClearFinishedControl(qint64 count = 0, bool isWorking = false, QWidget* parent = nullptr);

    void setInputs(qint64 count, bool isWorking);
    bool confirming() const { return m_confirming; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void clearRequested();

private:
    void apply();

    qint64 m_count = 0;
    bool m_isWorking = false;
    bool m_confirming = false;
    QLabel* m_countLine;
    QPushButton* m_clear;
    QLabel* m_explanation;
    QWidget* m_confirmRow;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
};

} // namespace tolvane
