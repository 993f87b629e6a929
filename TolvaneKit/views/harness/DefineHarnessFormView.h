#pragma once
// "Define a new CLI": the name-and-look section, then "Install and start"
// (program, one install command per machine of the store, start and exit
// commands), "Sign-in", "Rules and conversations" ("List command arguments"
// only while conversations are listed with a command), and the foot: the
// last save attempt's problems in red, "Save CLI" ("Saving…" while a save is
// in flight) and "Fix the items above, then Save." while there are problems.
// A successful save starts a fresh form. Main thread.

#include "TolvaneKit/models/harness/CustomHarnessForm.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class DefineHarnessLookFields;
class FilePicker;
class HarnessManageStore;
template <class Value> class FilterablePickerRow;

class DefineHarnessFormView : public QWidget {
    Q_OBJECT
public:
    DefineHarnessFormView(HarnessManageStore* store, FilePicker* picker, QWidget* parent = nullptr);

    const CustomHarnessForm& form() const { return m_form; }
    const QStringList& problems() const { return m_problems; }
    bool saving() const { return m_saving; }

    DefineHarnessLookFields* lookFields() const { return m_look; }
    /// The text field of a row by its label ("Program", "Install on Home server", …).
    QLineEdit* field(const QString& label) const { return m_fields.value(label); }
    FilterablePickerRow<QString>* picker(const QString& label) const { return m_pickers.value(label); }
    QWidget* listArgsRow() const { return m_listArgsRow; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* footer() const { return m_footer; }
    QWidget* problemsBox() const { return m_problemsBox; }

    /// Runs the save as the button does.
    void save();

private:
    using Text = std::function<QString&(CustomHarnessForm&)>;
    QWidget* field(const QString& label, const QString& placeholder, const QString& help, Text text, QWidget* parent);
    FilterablePickerRow<QString>* choice(const QString& label, const QList<QPair<QString, QString>>& pairs, Text text, QWidget* parent);
    void rebuildInstallRows();
    void showForm();
    void refreshFoot();

    HarnessManageStore* m_store;
    CustomHarnessForm m_form;
    QStringList m_problems;
    bool m_saving = false;
    DefineHarnessLookFields* m_look = nullptr;
    QHash<QString, QLineEdit*> m_fields;
    QHash<QString, Text> m_texts;
    QHash<QString, FilterablePickerRow<QString>*> m_pickers;
    QWidget* m_installBox = nullptr;
    QStringList m_installLabels;
    QWidget* m_listArgsRow = nullptr;
    QWidget* m_problemsBox = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_footer = nullptr;
};

} // namespace tolvane
