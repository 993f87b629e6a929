#pragma once
// The sign-in link of a session's CLI with what can be done with it: open it
// in the browser ("provider-sign-in-open"), copy it whole
// ("provider-sign-in-copy") and read it in a sheet ("View full link"). One
// feedback line under the buttons says when opening failed or a copy
// succeeded or failed; it stays until the link changes. The link has been
// accepted by the caller; this block neither checks it again nor logs it.

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace tolvane {

class Clipboard;
class SignInActionRow;
class SignInMonoText;
class TNPillButton;
class URLOpener;

class ProviderSignInActions final : public QWidget {
    Q_OBJECT
public:
    ProviderSignInActions(QUrl url, QString cliKey, std::optional<QString> catalogLabel, URLOpener* opener,
                          Clipboard* clipboard, QWidget* parent = nullptr);

    const QUrl& url() const { return m_url; }
    /// A new link clears the feedback line.
    void setURL(const QUrl& url);
    const std::optional<QString>& feedback() const { return m_feedback; }
    TNPillButton* openButton() const { return m_open; }
    TNPillButton* copyButton() const { return m_copy; }
    QPushButton* fullButton() const { return m_full; }
    SignInActionRow* actionRow() const { return m_row; }

    void open();
    void copy();

private:
    void setFeedback(std::optional<QString> text);

    QUrl m_url;
    URLOpener* m_opener;
    Clipboard* m_clipboard;
    std::optional<QString> m_feedback;
    SignInMonoText* m_link;
    QPushButton* m_full;
    SignInActionRow* m_row;
    TNPillButton* m_open;
    TNPillButton* m_copy;
    QLabel* m_feedbackLabel;
};

} // namespace tolvane
