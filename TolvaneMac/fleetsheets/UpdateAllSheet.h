#pragma once
// The "Update all CLIs" sheet: one button that starts a fleet update run, the
// run's summary, error and duration, and one block per machine with a row
// per CLI result. It shows an `UpdateAllFlow` that outlives it. 620 × 520.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class SymbolLabel;
class UpdateAllFlow;

class UpdateAllSheet : public QWidget {
    Q_OBJECT
public:
    explicit UpdateAllSheet(UpdateAllFlow& flow, QWidget* parent = nullptr);

    QPushButton* updateButton() const { return m_button; }
    SymbolLabel* summaryLine() const { return m_summary; }
    SymbolLabel* errorLine() const { return m_error; }
    QLabel* finishedLine() const { return m_finished; }
    /// The machine blocks, in the server's order.
    QList<QWidget*> blocks() const;

private:
    void refresh();

    QPointer<UpdateAllFlow> m_flow;
    QWidget* m_activity;
    SymbolLabel* m_summary;
    SymbolLabel* m_error;
    QLabel* m_finished;
    QVBoxLayout* m_blocks;
    QPushButton* m_button;
};

} // namespace tolvane
