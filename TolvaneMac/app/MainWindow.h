#pragma once

#include <QtWidgets/QMainWindow>

class QLabel;

namespace tolvane {

class AppContext;

/// The main window frame: sidebar and session surfaces are added by the shell.
/// Built from the application context: it loads the machine registry, shows
/// the tray icon where the desktop offers one (a click brings the window
/// back), and follows the context's appearance.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);

    static constexpr int kDefaultWidth = 1150;
    static constexpr int kDefaultHeight = 760;

    /// "Tolvane Desktop · " followed by the version display.
    static QString windowTitleText();

private:
    void bringToFront();

    AppContext& m_context;
    QLabel* m_emptyDetail = nullptr;
};

} // namespace tolvane
