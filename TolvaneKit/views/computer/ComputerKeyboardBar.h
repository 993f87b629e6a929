#pragma once
// The floating panel under the stage while the owner holds a slot: the key
// row (Tab, Esc, arrows, Paste, Website) or, after "Website", the address row
// ("computer-url-input", "Go" "computer-url-go", cancel
// "computer-url-cancel"); above them a failure line ("computer-keyboard-error").
// Everything goes to the active slot's stream, looked up anew for each send:
// keys as "key", the clipboard's text as "keys" (an empty clipboard says
// "Clipboard is empty"), an address as "navigate" with "https://" put in
// front when it has no "://". A failed send on the active stream shows its
// error; the next key, Paste, Website, Go or cancel clears the line. Nothing
// typed, pasted or sent as an address is logged. Main thread.

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <optional>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace tolvane {

class Clipboard;
class ComputerCapsuleButton;
class ComputerStreamModel;
class ComputerTypingKeyRow;
class ComputerViewModel;

class ComputerKeyboardBar : public QFrame {
    Q_OBJECT
public:
    ComputerKeyboardBar(ComputerViewModel& model, Clipboard* clipboard, bool compact, QWidget* parent = nullptr);

    /// The address as sent: trimmed, with "https://" unless it holds "://"; empty when blank.
    static QString normalisedAddress(const QString& typed);

    bool isShowingAddressField() const { return m_addressShown; }
    std::optional<QString> inlineError() const { return m_error; }
    ComputerTypingKeyRow* keyRow() const { return m_keys; }
    QLineEdit* addressField() const { return m_url; }
    ComputerCapsuleButton* goButton() const { return m_go; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ComputerStreamModel* activeStream() const;
    void attachFailureChannel();
    void setError(std::optional<QString> error);
    void sendKey(const QString& name);
    void pasteAndSend();
    void openAddress();
    void navigate();
    void showAddress(bool shown);
    void refreshGo();

    ComputerViewModel& m_model;
    Clipboard* m_clipboard;
    std::optional<QString> m_error;
    bool m_addressShown = false;
    bool m_sending = false;
    int m_attachedSlot = 0;
    QPointer<ComputerStreamModel> m_attached;
    QMetaObject::Connection m_failure;
    QLabel* m_errorLabel;
    QStackedWidget* m_faces;
    ComputerTypingKeyRow* m_keys;
    QLineEdit* m_url;
    ComputerCapsuleButton* m_go;
    ComputerCapsuleButton* m_cancel;
};

} // namespace tolvane
