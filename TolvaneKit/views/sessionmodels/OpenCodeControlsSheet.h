#pragma once
// The controls of one OpenCode conversation on the home server, as a sheet
// frame ("OpenCode Controls", "Done"): rename it in OpenCode, read and save
// its model, agent and variant, and run one of its slash commands. Both reads
// start when the sheet is shown; "Rename in OpenCode", "Save session
// settings" and "Run /<command>" each run one call with the busy flag up. The
// status line reads "Loading OpenCode controls…", then the outcome of the
// last call; texts that begin "Error:" are red and logged. A confirmed rename
// is reported with `renamed`.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/opencode/OpenCodeControls.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tolvane {

template <class Value> class FilterablePickerRow;

class OpenCodeControlsSheet final : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 520;
    static constexpr int minimumHeight = 620;

    OpenCodeControlsSheet(QString sessionID, QString title, APIClient client, QWidget* parent = nullptr);
    ~OpenCodeControlsSheet() override;

    QString status() const { return m_status; }
    bool isBusy() const { return m_busy; }
    QString agent() const { return m_agent; }
    QString command() const { return m_command; }
    const QList<OpenCodeCommand>& commands() const { return m_commands; }
    QLineEdit* titleField() const { return m_titleField; }
    QLineEdit* modelField() const { return m_modelField; }
    QLineEdit* variantField() const { return m_variantField; }
    QPlainTextEdit* argumentsField() const { return m_arguments; }
    QPushButton* renameButton() const { return m_rename; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* runButton() const { return m_run; }
    void setAgent(const QString& agent);
    void setCommand(const QString& command);

    void rename();
    void saveSettings();
    void runCommand();

Q_SIGNALS:
    void renamed(const QString& title);
    void doneRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void report(const QString& message);
    void setStatus(QString status);
    void setBusy(bool busy);
    void refresh();

    QString m_sessionID;
    APIClient m_client;
    QString m_status;
    bool m_busy = false;
    bool m_loadStarted = false;
    QString m_agent;
    QStringList m_agents;
    QList<OpenCodeCommand> m_commands;
    QString m_command;

    QLineEdit* m_titleField;
    QPushButton* m_rename;
    QLineEdit* m_modelField;
    FilterablePickerRow<QString>* m_agentPicker;
    QLineEdit* m_variantField;
    QPushButton* m_save;
    QLabel* m_noCommands;
    QWidget* m_commandBox;
    FilterablePickerRow<QString>* m_commandPicker;
    QPlainTextEdit* m_arguments;
    QPushButton* m_run;
    QLabel* m_statusLabel;
};

} // namespace tolvane
