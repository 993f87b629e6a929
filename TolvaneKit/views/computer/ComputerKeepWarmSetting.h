#pragma once
// The settings row "Keep Computer 1 running" (300 points wide): a switch
// ("computer-keepwarm-switch") that always shows the saved list, the status
// line under it ("computer-keepwarm-status", red for a failure) and "Try
// again" ("computer-keepwarm-retry") while nothing has been read. Each row
// makes its own model and reads the setting whenever it is shown.

#include "TolvaneKit/networking/computer/ComputerClient.h"

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class AccentSwitch;
class ComputerKeepWarmModel;

class ComputerKeepWarmSetting : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowWidth = 300;

    explicit ComputerKeepWarmSetting(ComputerClient client, QWidget* parent = nullptr);

    ComputerKeepWarmModel& model() const { return *m_model; }
    AccentSwitch* control() const { return m_switch; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    void reload();

    ComputerKeepWarmModel* m_model;
    AccentSwitch* m_switch = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_retry = nullptr;
};

} // namespace tolvane
