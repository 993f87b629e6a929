#pragma once
// What the session model feature adds to the main window: the header menu's
// "OpenCode controls" for the home server's OpenCode conversations (the
// controls sheet, at least 520 x 620; a confirmed rename becomes the
// session's title in the title book and in its header), and the model and
// effort choosers of the "New session" stand-in sheet (a CLI choice, then
// `ModelCatalogControl` and `NewSessionEffortRow` for the first machine).
// The window creates one and calls its hooks; main thread.

#include "TolvaneKit/models/sessionactions/SessionHeaderMenu.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace tolvane {

class SessionHeaderBar;
class SheetWindow;
class TolvaneMacApp;

class SessionModelsWindowFeature final : public QObject {
    Q_OBJECT
public:
    SessionModelsWindowFeature(TolvaneMacApp& app, QWidget* window);
    ~SessionModelsWindowFeature() override;

    /// Offers the OpenCode controls in `menu` for "server"/"opencode" and
    /// answers the header's choice of them.
    void joinHeader(SessionHeaderBar* header, const SessionAccessTarget& target, SessionHeaderMenuContext& menu);
    /// The body of the "New session" stand-in sheet.
    QWidget* newSessionChoosers();
    /// The OpenCode controls sheet on screen (null when none).
    SheetWindow* openCodeSheet() const { return m_openCode.data(); }

    static bool isServerOpenCode(const SessionAccessTarget& target);

private:
    void presentOpenCodeControls(QPointer<SessionHeaderBar> header, const SessionAccessTarget& target);

    TolvaneMacApp& m_app;
    QWidget* m_window;
    QPointer<SheetWindow> m_openCode;
};

} // namespace tolvane
