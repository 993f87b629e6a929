#pragma once
// The strip above a conversation's composer that shows what the session
// waits on from the owner: the ask-card slot, then the prompt column: the
// CLI's signed-out notice (handed in by the host), the session's sign-in
// card, "Reconnecting to the session…" with "Retry", the CLI prompt's card
// with at most one line under it ("Prompt expired. Refresh to check again."
// or "Action attempted. Check the current session before continuing; do not
// resend.") and the action row ("Dismiss" for a notice, "Refresh").
//
// It owns the session's `SessionInteractionStore` and polls it (2 s, 5 s from
// 3 failures) through `SceneKeyedPoll` while the window and the tab are
// active, never for "openrouter". A change of session clears the store and
// the typed text before the next poll. The card's expiry is checked on the
// clock once a second while a prompt shows. Docked, the column is drawn as a
// glass panel and the card scrolls inside its cap. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/header/SessionTabResetTracker.h"
#include "TolvaneKit/models/interaction/SessionSignInStatus.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tolvane {

class AskCardRecords;
class AskCardStack;
class Clipboard;
class Clock;
class ErrorOutbox;
class SceneActivitySource;
class SceneKeyedPoll;
class SessionInteractionCard;
class SessionInteractionStore;
class SessionSignInView;
class TabSceneActivity;
class URLOpener;
struct SessionInteractionAnswer;

struct SessionInteractionViewServices {
    Clock* clock = nullptr;
    /// The throttled error outbox; null: failures are only logged.
    ErrorOutbox* errors = nullptr;
    /// The window's activity; null: always active.
    SceneActivitySource* scene = nullptr;
    URLOpener* opener = nullptr;
    Clipboard* clipboard = nullptr;
    /// Whether the network path is usable; none: the process's monitor.
    std::function<bool()> online;
    SessionSignInStatus::KindHosts kindHosts;
    const AuthHubOAuthURLValidator::Hosts* hosts = nullptr;
    /// The chats' ask-card records; null: no ask cards above the prompt.
    AskCardRecords* askRecords = nullptr;
};

class SessionInteractionView final : public QWidget {
    Q_OBJECT
public:
    using Services = SessionInteractionViewServices;
    static inline const QString kReconnecting = QStringLiteral("Reconnecting to the session\u2026");
    static inline const QString kExpired = QStringLiteral("Prompt expired. Refresh to check again.");
    static inline const QString kAttempted =
        QStringLiteral("Action attempted. Check the current session before continuing; do not resend.");

    SessionInteractionView(APIClient client, SessionConversationTarget target, bool statusEnabled, bool offersTerminal,
                           bool docked, Services services, QWidget* parent = nullptr);
    ~SessionInteractionView() override;

    /// max(F, maxHeight − 110 − 56 × options), F 140 with context rows else 72.
    static std::optional<int> detailsMaxHeight(std::optional<double> maxHeight, qsizetype options, bool hasContext);
    /// max(80, available + (shown − dock) − 8) when all three are above 0.
    static std::optional<int> cardCap(std::optional<double> availableHeight, double dockHeight, double shownHeight);

    /// The host's signed-out notice, placed first in the prompt column.
    void setSignedOutNotice(QWidget* notice);
    /// The empty slot above the prompt column for the session's ask cards.
    QWidget* askCardSlot() const { return m_askSlot; }
    /// The session's ask cards in that slot (with ask-card records only).
    AskCardStack* askCards() const { return m_askCards; }
    void setTarget(SessionConversationTarget target);
    const SessionConversationTarget& target() const { return m_target; }
    void setTabActive(bool active);
    /// The chat's height (0: unknown) and the whole dock's measured height.
    void setChatHeights(double availableHeight, double dockHeight);

    SessionInteractionStore* store() const { return m_store; }
    SessionInteractionCard* card() const { return m_card; }
    SessionSignInView* signInView() const { return m_signIn; }
    QWidget* reconnectingRow() const { return m_reconnecting; }
    QPushButton* retryButton() const { return m_retry; }
    QWidget* actionRow() const { return m_actions; }
    QPushButton* dismissButton() const { return m_dismiss; }
    QPushButton* refreshButton() const { return m_refresh; }
    QLabel* statusLine() const { return m_statusLine; }
    QScrollArea* cardScroll() const { return m_cardScroll; }
    const QString& text() const { return m_text; }
    bool isGlass() const;
    /// Where the prompt column (and, in glass, its panel) sits in the view.
    QRect panelRect() const;
    /// The polling task's key; empty while idle.
    QString pollKey() const;
    /// Whether the card may be answered now.
    bool cardEnabled() const;

Q_SIGNALS:
    void openTerminalRequested();
    /// The column grew or shrank (the transcript keeps its end in view).
    void heightChanged(int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> pollLoop(SessionConversationTarget target, CancellationToken token);
    void resetFor(const SessionConversationTarget& target);
    void perform(const SessionInteractionAnswer& answer);
    void dismiss();
    void refreshNow();
    void render();
    void renderState();
    void followExpiry();
    void placeCard();
    SessionSignInView* makeSignIn();

    APIClient m_client;
    SessionConversationTarget m_target;
    bool m_statusEnabled;
    bool m_offersTerminal;
    bool m_docked;
    Services m_services;
    SessionInteractionStore* m_store;
    TabSceneActivity* m_activity;
    SceneKeyedPoll* m_poll;
    SessionTabResetTracker m_resetTracker;
    QString m_text;
    std::optional<double> m_maxHeight;
    std::optional<double> m_availableHeight;
    double m_dockHeight = 0;
    int m_lastHeight = -1;
    std::optional<CancellationToken> m_expiryTicker;

    QVBoxLayout* m_outer;
    QWidget* m_askSlot;
    AskCardStack* m_askCards = nullptr;
    QWidget* m_column;
    QVBoxLayout* m_columnLayout;
    QWidget* m_noticeSlot;
    SessionSignInView* m_signIn;
    QWidget* m_reconnecting;
    QPushButton* m_retry;
    QWidget* m_promptBlock;
    QScrollArea* m_cardScroll = nullptr;
    SessionInteractionCard* m_card = nullptr;
    QLabel* m_statusLine;
    QWidget* m_actions;
    QPushButton* m_dismiss;
    QPushButton* m_refresh;
};

} // namespace tolvane
