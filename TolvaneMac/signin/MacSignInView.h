#pragma once
// The sign-in screen: the brand header, a card with the sign-in name, the
// password, "Remember me" and the sign-in button, and the server address
// under "Advanced". The address and the checkbox are written to settings at
// every edit ("server_base_url", "tolvane.rememberDevice", default true);
// the name and the password live only as long as the screen.
//
// Signing in trims the name (never the password), refuses an address that
// does not parse (strict mode, an http(s) scheme and a host) and plain http
// to anything but this computer, posts the sign-in, keeps the returned
// cookie (`FleetAPI::storeSession`), clears the password and signals
// `signedIn`. When the owner asked to be remembered but the keychain refused
// the cookie, the screen says so and signals 2 s (injected clock) later: the
// cookie lasts until the app quits. Every failure is one sentence under the
// form; nothing is logged. Shown after the server ended the session, the
// screen says so under the form. Main thread only.

#include <QtWidgets/QWidget>

#include <exception>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tolvane {

class ActivitySpinner;
class Clock;
class ConsolePrimaryButton;
class RailBrandLogo;

class MacSignInView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 keychainNoticeMs = 2000;
    inline static const char* rememberKey = "tolvane.rememberDevice";

    explicit MacSignInView(Clock& clock, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    std::optional<QString> error() const { return m_error; }

    /// Starts a sign-in (the button and Return in the password field).
    void signIn();

    /// The sentence shown for a failed sign-in.
    static QString failureText(const std::exception_ptr& failure);
    /// The sentence for an address that cannot be used, none when it can;
    /// `stored` is the field as stored, `url` receives the trimmed address.
    static std::optional<QString> addressProblem(const QString& stored, QUrl* url);
    /// The sentence of an address that is neither https nor loopback http.
    static QString plainHttpText();
    static QString keychainNoticeText();
    /// Shown under the form when the screen appears after the server ended
    /// the session (a refused request signed the app out).
    static QString sessionEndedText();

Q_SIGNALS:
    void signedIn();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void updateButton();

    Clock& m_clock;
    bool m_busy = false;
    std::optional<QString> m_error;
    RailBrandLogo* m_logo = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_remember = nullptr;
    QLabel* m_errorLabel = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    ConsolePrimaryButton* m_button = nullptr;
    QToolButton* m_advanced = nullptr;
    QWidget* m_advancedBody = nullptr;
    QLineEdit* m_serverURL = nullptr;
};

} // namespace tolvane
