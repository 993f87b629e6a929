#pragma once
// One ask card in the stack above the composer. Waiting: the relay line,
// "Tolvane asks" with "Close this card", the title, the message, a block per
// field (choice chips, text, secret, one-time code, confirm, or the notice
// for a kind this app does not know), "Send" (unless one tap answers the
// card) and "Decline", "Answer in my own words", and the status line.
// Finished: the outcome, the title and the answer rows (or "Card closed"),
// with "Remove this card" when the stack offers it. Actions go through the
// client one at a time; a failure keeps the draft (never the secrets, which
// leave the draft before anything is sent) and shows the error, with " Enter
// it again." after a secure send; "not_waiting", "http_409" and "not_found"
// also ask the stack to reload. Main thread only.

#include "TolvaneKit/models/askcards/AskCardDraft.h"
#include "TolvaneKit/networking/askcards/AskCardClient.h"

#include <QtWidgets/QFrame>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QAbstractButton;
class QVBoxLayout;

namespace tolvane {

class ActivitySpinner;
class Clipboard;

class AskCardView final : public QFrame {
    Q_OBJECT
public:
    static inline const QString unknownText =
        QStringLiteral("This app version cannot show this question. Decline it, or answer it on the web.");

    AskCardView(AskCard card, AskCardClient client, QDateTime now, bool removable, Clipboard* clipboard,
                QWidget* parent = nullptr);

    const AskCard& card() const { return m_card; }
    /// The card and moment the stack shows now; rebuilt only when they change what shows.
    void setCard(const AskCard& card, const QDateTime& now, bool removable);
    AskCardState state() const { return m_card.effectiveState(m_now); }
    const AskCardDraft& draft() const { return m_draft; }
    bool isBusy() const { return m_busy; }
    QString status() const { return m_status; }
    bool failed() const { return m_failed; }

    void submit(const std::optional<std::pair<QString, AskAnswerValue>>& only = std::nullopt);
    void submitOwn();
    void decline();
    void dismiss();

Q_SIGNALS:
    void updated(const tolvane::AskCard& card);
    void refreshRequested();
    void removeRequested();
    /// A field took focus or the owner clicked into the card.
    void touched();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    using Action = std::function<QCoro::Task<std::optional<AskCard>>(AskCardClient client, QString cardId)>;
    void run(const QString& label, bool secure, Action action, std::function<AskCard()> local,
             std::function<void()> onSuccess);
    void rebuild();
    void buildWaiting(QVBoxLayout* column);
    void buildDone(QVBoxLayout* column);
    QWidget* fieldBlock(const AskCardField& field, bool isTap);
    void applyBusy();
    AskCard localCard(AskCardState state) const;

    AskCard m_card;
    AskCardClient m_client;
    QDateTime m_now;
    bool m_removable;
    Clipboard* m_clipboard;
    AskCardDraft m_draft;
    bool m_busy = false;
    QString m_status;
    bool m_failed = false;
    AskAnswers m_localAnswers;
    QStringList m_localSent;
    AskAnswers m_lastShownAnswers;
    QStringList m_lastSecure;
    AskCardState m_builtState = AskCardState::waiting;
    bool m_built = false;

    QWidget* m_content = nullptr;
    QWidget* m_fields = nullptr;
    QWidget* m_actions = nullptr;
    QAbstractButton* m_send = nullptr;
    QLabel* m_statusLabel = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    QWidget* m_ownLink = nullptr;
    QWidget* m_ownEditor = nullptr;
    QPlainTextEdit* m_ownText = nullptr;
    QAbstractButton* m_ownSend = nullptr;
};

} // namespace tolvane
