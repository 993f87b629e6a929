#pragma once
// The skills picker of the composer: the CLI's skill commands (a loading
// note until the catalog is there), each with its description; choosing one
// (click, Return or "Insert") reports it and closes the sheet.

#include "TolvaneKit/models/cli/CLICommand.h"

#include <QtWidgets/QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace tolvane {

class SkillsPickerSheet : public QWidget {
    Q_OBJECT
public:
    SkillsPickerSheet(const QList<CLICommand>& skills, bool isLoading, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QLabel* note() const { return m_note; }

Q_SIGNALS:
    void inserted(const tolvane::CLICommand& command);
    void closed();

private:
    void insertCurrent();

    QList<CLICommand> m_skills;
    QLabel* m_note;
    QListWidget* m_list;
    QPushButton* m_insert;
};

} // namespace tolvane
