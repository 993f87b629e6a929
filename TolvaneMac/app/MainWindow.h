#pragma once

#include <QtWidgets/QMainWindow>

class QLabel;

namespace tolvane {

/// The main window frame: sidebar and session surfaces are added by the shell.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    static constexpr int kDefaultWidth = 1150;
    static constexpr int kDefaultHeight = 760;

    /// "Tolvane Desktop · " followed by the version display.
    static QString windowTitleText();

private:
    QLabel* m_emptyDetail = nullptr;
};

} // namespace tolvane
