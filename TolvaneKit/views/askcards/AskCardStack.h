#pragma once
// The ask-card surface of one session's chat, above the CLI's prompt column:
// it owns the session's `AskCardStore`, polls it every 3 s while the window is
// active and the tab in front (a change of session resets the store before
// the first poll), ticks it 0.05 s after the tray's next change, and draws
// what the tray lays out: the compact bar ("Tolvane asks: " + title), or the
// shown cards with the more/fewer bar and the load error, or nothing. Taller
// than `maxHeight` (0.4 of the chat), the cards scroll. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/header/SessionTabResetTracker.h"
#include "TolvaneKit/networking/askcards/AskCardClient.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tolvane {

class AskCardRecords;
class AskCardStore;
class AskCardView;
class Clipboard;
class Clock;
class SceneActivitySource;
class SceneKeyedPoll;
class TabSceneActivity;

class AskCardStack final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 pollMs = 3000;
    static constexpr qint64 trayWakeMs = 50;

    struct Services {
        Clock* clock = nullptr;
        AskCardRecords* records = nullptr;
        /// The window's activity; null: always active.
        SceneActivitySource* scene = nullptr;
        Clipboard* clipboard = nullptr;
    };

    AskCardStack(APIClient client, SessionConversationTarget target, Services services, QWidget* parent = nullptr);
    ~AskCardStack() override;

    void setTarget(SessionConversationTarget target);
    void setTabActive(bool active);
    /// 0.4 of the chat's height; none while it is unknown.
    void setMaxHeight(std::optional<double> height);

    AskCardStore* store() const { return m_store; }
    QList<AskCardView*> cardViews() const;
    AskCardView* cardView(const QString& cardId) const { return m_views.value(cardId); }
    QPushButton* compactBar() const { return m_compact; }
    QPushButton* moreBar() const { return m_more; }
    QLabel* loadErrorLabel() const { return m_error; }
    QString pollKey() const;

Q_SIGNALS:
    /// The drawn height changed (the transcript keeps its end in view).
    void heightChanged(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> pollLoop(SessionConversationTarget target, CancellationToken token);
    void render();
    void followTray();
    void placeScroll();

    APIClient m_api;
    AskCardClient m_client;
    SessionConversationTarget m_target;
    Services m_services;
    AskCardStore* m_store;
    TabSceneActivity* m_activity;
    SceneKeyedPoll* m_poll;
    SessionTabResetTracker m_resetTracker;
    bool m_touchedCard = false;
    bool m_barExpanded = false;
    bool m_listExpanded = false;
    std::optional<double> m_maxHeight;
    std::optional<QDateTime> m_trayWake;
    std::optional<CancellationToken> m_trayTimer;
    int m_lastHeight = -1;

    QPushButton* m_compact;
    QScrollArea* m_scroll;
    QWidget* m_area;
    QVBoxLayout* m_cardsLayout;
    QPushButton* m_more;
    QLabel* m_error;
    QHash<QString, AskCardView*> m_views;
};

} // namespace tolvane
