#pragma once
// The sign-in card of one exact session: while the window and the tab are
// active it asks "/api/home/auth/status" every 5 s (on the clock) and shows a
// card only when the answer is this very session's and needs the owner: the
// checked sign-in link ("Open sign-in", copy, view), else the callback
// address to deliver to this session, else the callback prompt, else the
// detail. A status without any link adds "Retry sign-in link". After three
// failed checks in a row, when a link is expected, not suppressed and the
// network is usable: "Sign-in link unavailable" with "Retry". An answer for
// another session stops the checks until the key changes. A retry clears the
// card and asks again at once. Leaving the active window clears the card; an
// inactive tab only pauses. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/header/SessionTabResetTracker.h"
#include "TolvaneKit/models/interaction/SessionSignInStatus.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class Clipboard;
class Clock;
class SceneActivitySource;
class SceneKeyedPoll;
class TabSceneActivity;
class TNCard;
class TNPillButton;
class URLOpener;

struct SessionSignInViewServices {
    Clock* clock = nullptr;
    /// The window's activity; null: always active.
    SceneActivitySource* scene = nullptr;
    URLOpener* opener = nullptr;
    Clipboard* clipboard = nullptr;
    /// Whether the network path is usable; none: the process's monitor.
    std::function<bool()> online;
    /// A CLI kind's provider sign-in hosts; none: its catalogue entry.
    SessionSignInStatus::KindHosts kindHosts;
    /// The link check's hosts; null: the built-in ones.
    const AuthHubOAuthURLValidator::Hosts* hosts = nullptr;
};

class SessionSignInView final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kCheckIntervalMs = 5000;
    static inline const QString kMismatchError =
        QStringLiteral("Sign-in status did not match this session. Refresh to retry.");
    static inline const QString kUnavailableError =
        QStringLiteral("Sign-in link check unavailable. Refresh this conversation to retry.");

    using Services = SessionSignInViewServices;

    SessionSignInView(APIClient client, SessionConversationTarget target, QString refreshKey, bool expectsLink,
                      bool suppressUnavailableWarning, Services services, QWidget* parent = nullptr);
    ~SessionSignInView() override;

    void setRefreshKey(const QString& key);
    void setExpectsLink(bool expects);
    void setSuppressUnavailableWarning(bool suppress);
    void setTabActive(bool active);
    /// Either retry button: clears and asks again at once.
    void retry();

    const std::optional<SessionSignInStatus>& status() const { return m_status; }
    const std::optional<QString>& error() const { return m_error; }
    int failures() const { return m_failures; }
    /// "machine|cli|id:<active>:<refresh key>:<retry>".
    QString checkKey() const;
    /// "machine|cli|id:<refresh key>:<retry>".
    QString resetKey() const;

    TNCard* card() const { return m_card; }
    QWidget* unavailableRow() const { return m_unavailable; }
    TNPillButton* unavailableRetryButton() const { return m_unavailableRetry; }
    TNPillButton* retryLinkButton() const { return m_retryLink; }
    QWidget* linkActions() const { return m_actions; }

Q_SIGNALS:
    void contentChanged();

private:
    bool active() const;
    bool online() const;
    void restart();
    void resetIfNeeded();
    void clearState();
    void render();
    static void retire(QWidget* widget);
    QWidget* buildActions(const SessionSignInStatus& status);
    QCoro::Task<void> check(SessionConversationTarget target, CancellationToken token);

    APIClient m_client;
    SessionConversationTarget m_target;
    QString m_refreshKey;
    bool m_expectsLink;
    bool m_suppress;
    Services m_services;
    bool m_tabActive = true;
    int m_retry = 0;
    std::optional<SessionSignInStatus> m_status;
    std::optional<QString> m_error;
    int m_failures = 0;
    SessionTabResetTracker m_resetTracker;
    SceneKeyedPoll* m_poll = nullptr;
    TabSceneActivity* m_activity = nullptr;

    QVBoxLayout* m_column;
    TNCard* m_card = nullptr;
    QWidget* m_actions = nullptr;
    QWidget* m_unavailable = nullptr;
    TNPillButton* m_unavailableRetry = nullptr;
    TNPillButton* m_retryLink = nullptr;
    std::optional<SessionSignInStatus> m_rendered;
};

} // namespace tolvane
