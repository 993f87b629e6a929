#pragma once
// Opens the Computer screen that a link ("tolvane://open?openComputer=N")
// or a tapped notification asked for, over the main window: the request
// waits in the context's `ComputerDeepLink`; the host takes it while the
// owner is signed in, the window is on screen and no Computer screen is
// open anywhere (an open screen takes the request itself and switches its
// slot), at most 60 s after it was made (`take` on the context's clock). The
// later of two requests wins. It presents `ComputerView` at the slot taken
// in a `SheetWindow` over the window, one at a time, and closes it when the
// owner signs out or the window's content goes. It takes a request when it
// is made, when the window comes on screen, and when the owner signs in.
// Main thread.

#include "TolvaneKit/components/SheetWindow.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <optional>

namespace tolvane {

class ComputerView;
class TolvaneMacApp;
class WindowHost;

class ComputerLinkHost : public QObject {
    Q_OBJECT
public:
    ComputerLinkHost(TolvaneMacApp& app, WindowHost& host, QObject* parent);
    ~ComputerLinkHost() override;

    /// The screen this host presents, none while idle.
    SheetWindow* sheet() const { return m_sheet.data(); }
    ComputerView* view() const;
    /// The slot the presented screen opened at.
    std::optional<int> openedSlot() const { return m_sheet ? m_slot : std::nullopt; }
    /// How many screens this host has presented.
    int presented() const { return m_presented; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeLink();
    void present(int slot);
    void close();

    TolvaneMacApp& m_app;
    WindowHost& m_host;
    QPointer<QWidget> m_window;
    QPointer<SheetWindow> m_sheet;
    // The presented screen as an object, for its `destroyed`: that signal
    // comes from inside the screen's base destructor, where reading
    // `m_sheet` would treat a half-destroyed object as a SheetWindow.
    const QObject* m_presentedSheet = nullptr;
    std::optional<int> m_slot;
    int m_presented = 0;
};

} // namespace tolvane
