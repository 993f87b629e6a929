#pragma once
// The card over the picture while the slot's home-internet route waits for
// the owner's one-time sign-in ("computer-login-card", at most 340 pt):
// "Connect home internet", why, and with a link "Copy link"
// ("computer-copy-login", "Copied" for 1.4 s from the first press, on the
// injected clock) and "Open link" ("computer-open-login"); without one, a
// line saying it has not arrived. Only an "https" link is opened; any other
// opens nothing and reports the notice. The link is a one-time credential:
// it is never logged.

#include "TolvaneKit/views/computer/ComputerCard.h"

#include <optional>

class QLabel;

namespace tolvane {

class Clipboard;
class Clock;
class URLOpener;

class ComputerLoginCard : public ComputerCard {
    Q_OBJECT
public:
    static constexpr int cardWidth = 340;
    static constexpr qint64 copiedMs = 1400;
    /// What an unusable link reports.
    static QString refusedNotice();

    ComputerLoginCard(Clock* clock, Clipboard* clipboard, URLOpener* opener, QWidget* parent = nullptr);

    void setLoginUrl(const std::optional<QString>& loginUrl);
    ComputerCapsuleButton* copyButton() const { return m_copy; }
    ComputerCapsuleButton* openButton() const { return m_open; }
    QLabel* waitingLabel() const { return m_waiting; }
    bool copied() const { return m_copied; }

Q_SIGNALS:
    /// A text for the screen's message line, as an error.
    void errorRaised(const QString& text);

private:
    void copy();
    void open();
    void setCopied(bool copied);

    Clock* m_clock;
    Clipboard* m_clipboard;
    URLOpener* m_opener;
    QString m_link;
    bool m_copied = false;
    ComputerCapsuleButton* m_copy;
    ComputerCapsuleButton* m_open;
    QLabel* m_waiting;
};

} // namespace tolvane
