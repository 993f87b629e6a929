#pragma once
// The "Sign in" sheet of one CLI on one machine: the sign-in card (no auto
// start) over a flow store of its own, made when the sheet is made and kept
// for its life, in a scroll area, with "Done". "Done" sends nothing to the
// server; the card's close control may cancel a running flow first. The
// window presents it for a notification tap and a terminal's signed-out
// banner. Main thread.

#include "TolvaneKit/models/cli/CLISignInTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class CLISignInCard;
class CLISignInStore;
class Clipboard;
class Clock;
class ErrorOutbox;
class URLOpener;

class CLISignInSheet : public QWidget {
    Q_OBJECT
public:
    struct Services {
        APIClient client;
        ErrorOutbox* errors = nullptr;
        Clock* clock = nullptr;
        URLOpener* opener = nullptr;
        Clipboard* clipboard = nullptr;
    };

    CLISignInSheet(Services services, CLISignInTarget target, QWidget* parent = nullptr);

    CLISignInStore* store() const { return m_store; }
    CLISignInCard* card() const { return m_card; }

Q_SIGNALS:
    /// "Done", or the card asked to close: the host closes the sheet.
    void closeRequested();

private:
    CLISignInStore* m_store;
    CLISignInCard* m_card;
};

} // namespace tolvane
