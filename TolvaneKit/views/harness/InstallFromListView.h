#pragma once
// "From the list": pick a machine (the home server first), pick a CLI that
// can be installed there (the first installable one is preselected; the last
// pick is kept across machines) and press "Install"; the store sends it and
// tells the outcome. "Loading the CLI list…" until a matrix is held; "Every
// listed CLI is already installed on this machine (or it is unreachable)."
// when nothing can be installed there. Main thread.

#include "TolvaneKit/models/HarnessProfile.h"
#include "TolvaneKit/models/harness/HarnessMachine.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace tolvane {

class HarnessManageStore;
template <class Value> class FilterablePickerRow;

class InstallFromListView : public QWidget {
    Q_OBJECT
public:
    explicit InstallFromListView(HarnessManageStore* store, QWidget* parent = nullptr);

    QList<HarnessMachine> machineList() const;
    /// The selected machine, else the registry's first; none when there is neither.
    std::optional<HarnessMachine> machine() const;
    QList<HarnessProfile> installable() const;
    std::optional<HarnessProfile> chosen() const;
    const QString& machineKey() const { return m_machineKey; }
    void setMachineKey(const QString& key);
    void setCLI(const QString& id);

    FilterablePickerRow<QString>* machinePicker() const { return m_machinePicker; }
    FilterablePickerRow<QString>* cliPicker() const { return m_cliPicker; }
    QPushButton* installButton() const { return m_install; }
    QLabel* emptyLine() const { return m_empty; }
    QLabel* noteLine() const { return m_note; }
    QLabel* footer() const { return m_footer; }

private:
    void refreshState();
    void install();

    HarnessManageStore* m_store;
    QString m_machineKey = QStringLiteral("server");
    QString m_cliID;
    FilterablePickerRow<QString>* m_machinePicker = nullptr;
    FilterablePickerRow<QString>* m_cliPicker = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_install = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_footer = nullptr;
};

} // namespace tolvane
