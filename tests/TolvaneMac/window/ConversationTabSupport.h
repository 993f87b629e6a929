#pragma once
// Opening a chat the way the rail does, for window tests: the main window
// over an app, shown at a fixed size, and a session picked as a chat tab.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"

#include <memory>

namespace tolvane::test {

/// The main window over `app`, shown at 1280 × 860.
inline std::unique_ptr<MainWindow> shownMainWindow(TolvaneMacApp& app)
{
    auto window = std::make_unique<MainWindow>(app);
    window->resize(1280, 860);
    window->show();
    return window;
}

/// Picks `chat` (titled `title`) as the window's chat tab and returns its view.
inline MacSessionConversationView* selectChatTab(MainWindow& window, const SessionConversationTarget& chat,
                                                 const QString& title)
{
    SessionAccessTarget target;
    target.machine = MachineID(chat.machine);
    target.cli = CLIKind(chat.cli);
    target.sessionID = chat.id;
    target.title = title;
    const SelectedTerminal tab = SelectedTerminal::conversation(target);
    window.content()->state().setSelected(tab);
    return window.content()->detail()->surface(tab)->findChild<MacSessionConversationView*>();
}

} // namespace tolvane::test
