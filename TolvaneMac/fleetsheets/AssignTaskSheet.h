#pragma once
// The "Assign a task" sheet: a machine and a CLI, the prompt and an optional
// folder, then "Start live session" (a new session opened in a tab once the
// server confirms delivery) or "Run headlessly" (the answer shown in place,
// the sheet stays open). It shows an `AssignTaskFlow` that outlives it, and
// reads the chosen machine's launch waits when the machine changes. 640 × 620.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tolvane {

class APIClient;
class AssignTaskFlow;
class SymbolLabel;
class SymbolView;

class AssignTaskSheet : public QWidget {
    Q_OBJECT
public:
    AssignTaskSheet(AssignTaskFlow& flow, std::function<APIClient()> client, QWidget* parent = nullptr);

    QWidget* machinePicker() const { return m_machine; }
    QWidget* cliPicker() const { return m_cli; }
    QPlainTextEdit* promptEditor() const { return m_prompt; }
    QLineEdit* folderField() const { return m_cwd; }
    QPushButton* liveButton() const { return m_live; }
    QPushButton* headlessButton() const { return m_headless; }
    QLabel* progressLine() const { return m_progress; }
    SymbolLabel* errorLine() const { return m_error; }
    QLabel* resultMeta() const { return m_meta; }
    QLabel* resultBody() const { return m_body; }
    QLabel* placeholder() const { return m_placeholder; }

private:
    void refresh();
    void refreshLaunchWait();

    QPointer<AssignTaskFlow> m_flow;
    std::function<APIClient()> m_client;
    QWidget* m_machine;
    QWidget* m_cli;
    QLabel* m_disconnected;
    QPlainTextEdit* m_prompt;
    QLabel* m_placeholder;
    QLineEdit* m_cwd;
    QLabel* m_progress;
    QLabel* m_waitNote;
    QLabel* m_headlessOnly;
    QPushButton* m_live;
    QPushButton* m_headless;
    SymbolLabel* m_error;
    QWidget* m_result;
    SymbolView* m_mark;
    QLabel* m_meta;
    QLabel* m_body;
};

} // namespace tolvane
