#pragma once
// The settings entry from which the owner adds a computer: one primary button
// "Add a computer" ("computer-add") that presents the add-a-computer sheet.
// It lists no machines and sends nothing itself; each presentation builds a
// new sheet from the same setup client, so the sheet starts fresh.

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/networking/machines/ComputerSetupClient.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace tolvane {

class Clipboard;
class Clock;
class ComputerSetupModel;
class ComputerSetupSheet;

class ComputersListView : public QWidget {
    Q_OBJECT
public:
    ComputersListView(APIClient client, Clock* clock, Clipboard* clipboard, QWidget* parent = nullptr);

    /// Presents the sheet over this view's window (the button's action).
    void showAdd();
    /// The shown sheet; null while none is up.
    SheetWindow* sheetWindow() const { return m_window; }
    ComputerSetupSheet* sheet() const;
    const ComputerSetupModel* setup() const { return m_setup; }

    /// Presents a new setup sheet over `parent`, deleted when it closes.
    static SheetWindow* present(const ComputerSetupClient& client, Clock* clock, Clipboard* clipboard, QWidget* parent);

private:
    ComputerSetupModel* m_setup;
    Clock* m_clock;
    Clipboard* m_clipboard;
    QPointer<SheetWindow> m_window;
};

} // namespace tolvane
