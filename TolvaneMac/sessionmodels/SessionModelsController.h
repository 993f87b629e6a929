#pragma once
// What the session model feature adds to the main window: the header menu's
// "OpenCode controls" for the home server's OpenCode conversations (the
// controls sheet, at least 520 x 620; a confirmed rename becomes the
// session's title in the title book and in its header), and the model and
// effort choosers that the "New session" stand-in sheet holds (a CLI choice,
// then `ModelCatalogControl` and `NewSessionEffortRow` for the first machine)
// until the real new-session sheet replaces it. Joins the window through
// `WindowHost` (a header item). Main thread.

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace tolvane {

class SessionHeaderBar;
class SheetWindow;
class TolvaneMacApp;
class WindowHost;
struct SessionHeaderPlace;

class SessionModelsController final : public QObject {
    Q_OBJECT
public:
    SessionModelsController(TolvaneMacApp& app, WindowHost& host, QObject* parent = nullptr);
    ~SessionModelsController() override;

    /// The OpenCode controls sheet on screen (null when none).
    SheetWindow* openCodeSheet() const { return m_openCode.data(); }
    /// The body of the "New session" stand-in sheet.
    static QWidget* newSessionChoosers(TolvaneMacApp& app);
    static bool isServerOpenCode(const SessionAccessTarget& target);

private:
    void joinHeader(const SessionHeaderPlace& place);
    void presentOpenCodeControls(QPointer<SessionHeaderBar> header, const SessionAccessTarget& target);

    TolvaneMacApp& m_app;
    WindowHost& m_host;
    QPointer<SheetWindow> m_openCode;
};

} // namespace tolvane
