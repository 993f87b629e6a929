#pragma once
// The owner's own Google OAuth client on the home server: a form (Client ID,
// Client secret as a password field, the redirect address to register with
// its Copy button, "Save client") while none is saved, else "Saved client"
// (the id's first 8 characters and "…"), "Client saved" after a save and the
// form folded under "Replace client". Everything is read from and saved
// through the connections store; the secret is never shown back, and a
// successful save empties both fields. Main thread.

#include "TolvaneKit/views/connections/ConnectionsViewParts.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

class QLineEdit;
class QToolButton;

namespace tolvane {

class Clipboard;
class ConnectionsStore;
class SymbolLabel;
class URLOpener;

class GoogleClientSection : public ConnectionsViewParts::Section {
    Q_OBJECT
public:
    GoogleClientSection(ConnectionsStore* store, URLOpener* opener, Clipboard* clipboard, QWidget* parent = nullptr);

    /// The Google Cloud console's credentials page.
    static QUrl credentialsConsoleURL();
    /// The redirect address to register: the server's, else the default.
    static QString activeRedirectURL(const QString& storeRedirect);
    /// Whether a save may start: a non-blank id and secret and no save running.
    static bool canSave(const QString& clientId, const QString& secret, bool saving);

    QLineEdit* clientIdField() const { return m_clientId; }
    QLineEdit* secretField() const { return m_secret; }
    TNPillButton* saveButton() const { return m_save; }
    bool replacing() const { return m_replacing; }

private:
    void sync();
    void save();

    QPointer<ConnectionsStore> m_store;
    URLOpener* m_opener;
    Clipboard* m_clipboard;
    QLabel* m_savedClient = nullptr;
    SymbolLabel* m_savedNotice = nullptr;
    QToolButton* m_replace = nullptr;
    QWidget* m_form = nullptr;
    QLabel* m_redirect = nullptr;
    TNPillButton* m_copy = nullptr;
    QLineEdit* m_clientId = nullptr;
    QLineEdit* m_secret = nullptr;
    SymbolLabel* m_error = nullptr;
    TNPillButton* m_save = nullptr;
    bool m_replacing = false;
    bool m_copiedRedirect = false;
};

} // namespace tolvane
