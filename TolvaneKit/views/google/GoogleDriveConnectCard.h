#pragma once
// What the Drive picker shows while Google Drive is not connected: "Retry"
// when the connection state could not be read; otherwise the sign-in for
// Drive, and, while the home server holds no OAuth client of the owner's,
// the form that saves one first (with the redirect address to copy). Read
// from the picker store and its connections store, redrawn when they change;
// the card keeps only the two fields and whether the address was copied.
// The client secret is a password field and never leaves the save request.
// Server texts are plain text.

#include <QtWidgets/QScrollArea>

class QLabel;
class QLineEdit;

namespace tolvane {

class Clipboard;
class GoogleDrivePickerStore;
class TNPillButton;

class GoogleDriveConnectCard : public QScrollArea {
    Q_OBJECT
public:
    /// `clipboard` takes the copied redirect address (null: Copy does nothing).
    GoogleDriveConnectCard(GoogleDrivePickerStore* store, Clipboard* clipboard, QWidget* parent = nullptr);

    QLineEdit* clientIdField() const { return m_clientId; }
    QLineEdit* clientSecretField() const { return m_clientSecret; }
    bool copiedRedirect() const { return m_copied; }

    /// The status and connect error texts as the card words them (none: no line).
    std::optional<QString> statusErrorText() const;
    std::optional<QString> connectErrorText() const;
    bool statusLoadFailed() const;
    bool clientConfigured() const;
    bool canSaveClient() const;

private:
    void sync();
    void save();

    GoogleDrivePickerStore* m_store;
    Clipboard* m_clipboard;
    bool m_copied = false;
    QWidget* m_statusSection;
    QLabel* m_statusError;
    QWidget* m_connectSection;
    QLabel* m_connectError;
    TNPillButton* m_connect;
    TNPillButton* m_addClientFirst;
    QWidget* m_clientSection;
    QLabel* m_redirect;
    TNPillButton* m_copy;
    QLineEdit* m_clientId;
    QLineEdit* m_clientSecret;
    QLabel* m_clientError;
    TNPillButton* m_save;
};

} // namespace tolvane
