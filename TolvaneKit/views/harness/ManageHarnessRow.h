#pragma once
// One CLI of the "Manage CLIs" list: a dot in its brand colour, its name,
// "Added" or "Built-in", "Hidden" while hidden; "Hide from pickers" / "Show
// in pickers", and for a CLI the owner added "Remove" (armed by the first
// tap: "Remove <name>? Tap again"; the second removes) and "Test" / "Hide
// test", which opens the test panel below with a new test run. The action
// line is disabled while the store has a request in flight for the CLI.
// The row sends nothing itself. Main thread.

#include "TolvaneKit/models/HarnessProfile.h"

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class HarnessManageStore;
class HarnessTestPanel;

class ManageHarnessRow : public QWidget {
    Q_OBJECT
public:
    ManageHarnessRow(HarnessManageStore* store, HarnessProfile row, QWidget* parent = nullptr);

    const HarnessProfile& profile() const { return m_row; }
    /// A reloaded profile of the same id (the row keeps its own state).
    void setProfile(HarnessProfile row);
    bool armed() const { return m_armed; }
    bool testing() const { return m_testing; }

    QPushButton* hideButton() const { return m_hide; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* testButton() const { return m_test; }
    QLabel* originTag() const { return m_origin; }
    QLabel* hiddenTag() const { return m_hidden; }
    HarnessTestPanel* testPanel() const { return m_panel; }

private:
    void refreshState();
    void toggleTest();

    HarnessManageStore* m_store;
    HarnessProfile m_row;
    bool m_armed = false;
    bool m_testing = false;
    QWidget* m_dot = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_origin = nullptr;
    QLabel* m_hidden = nullptr;
    QWidget* m_actions = nullptr;
    QPushButton* m_hide = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_test = nullptr;
    HarnessTestPanel* m_panel = nullptr;
};

} // namespace tolvane
