#pragma once
// The composer's skills picker: the CLI's skill commands grouped by the
// plug-in or owner that provides them (`SkillsPickerGroups`), searchable
// ("Search skills") in the shared filterable list, with "Done". Picking a row
// (a click, or Return on the highlighted row) reports the command record
// itself, then asks to close; "Done" only asks to close. While the command
// list is still loading and empty it says "Loading skills…"; an empty list
// says "No skills for this CLI"; a search without matches "No matches".
// At least 420 x 460. Main thread.

#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/models/cli/CLICommand.h"

#include <QtWidgets/QWidget>

class QPushButton;

namespace tolvane {

class Clock;

/// One row of the picker: the command, with its name as identity.
struct SkillsPickerItem {
    QString id;
    CLICommand command;
    friend bool operator==(const SkillsPickerItem&, const SkillsPickerItem&) = default;
};

class SkillsPickerSheet : public QWidget {
    Q_OBJECT
public:
    using List = FilterableListContainer<SkillsPickerItem>;

    SkillsPickerSheet(const QList<CLICommand>& skills, bool isLoading, QWidget* parent = nullptr, Clock* clock = nullptr);

    List* list() const { return m_list; }
    QPushButton* doneButton() const { return m_done; }
    /// The sections as built for `query` (titles and the display names of their rows).
    static QList<FilterableSection<SkillsPickerItem>> sections(const QList<CLICommand>& skills, const QString& query);

Q_SIGNALS:
    void inserted(const tolvane::CLICommand& command);
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    List* m_list;
    QPushButton* m_done;
};

} // namespace tolvane
