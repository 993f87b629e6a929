#pragma once
// The middle of the sign-in card while a started sign-in waits for the owner:
// the sign-in link with "Open sign-in page" (https links only, through the
// URL opener) and "Copy link"; by the input kind the device code with "Copy
// code", the approve line, or an entry (pasted code, pasted final address,
// masked API key) with its finish button; and the minutes the link or form
// stays valid. It keeps no state, makes no call of its own but the store's
// submit, and runs no timer. The entry text belongs to the card: the form
// reports every edit and clears it after a successful submit.

#include "TolvaneKit/models/cli/CLISignInStatus.h"
#include "TolvaneKit/stores/clisignin/CLISignInStore.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLineEdit;
class QPushButton;

namespace tolvane {

class CLISignInStore;
class Clipboard;
class URLOpener;

class CLISignInWaiting : public QWidget {
    Q_OBJECT
public:
    CLISignInWaiting(CLISignInStore* store, CLISignInStatus status, QString field, URLOpener* opener, Clipboard* clipboard,
                     const QDateTime& now, QWidget* parent = nullptr);

    /// The finish button, when the kind has an entry.
    QPushButton* finishButton() const { return m_finish; }
    /// Enables what is disabled while the store is busy.
    void setBusy(bool busy);

    /// "The link works for N more minute(s)." / "This form stays open for …",
    /// or empty when less than a minute (or no readable expiry) is left.
    static QString validityLine(const CLISignInStatus& status, const QDateTime& now);

Q_SIGNALS:
    void fieldEdited(const QString& text);

private:
    QWidget* entry(const QString& label, const QString& button, QLineEdit* input);

    QPointer<CLISignInStore> m_store;
    CLISignInStatus m_status;
    URLOpener* m_opener;
    Clipboard* m_clipboard;
    QLineEdit* m_input = nullptr;
    QPushButton* m_finish = nullptr;
};

} // namespace tolvane
