#pragma once
// A one-line read-out of what a session has used: tokens, cost and how full
// its context is (`SessionUsage::summary`), in the caption-2 style and the
// secondary colour, cut short rather than wrapped. Without figures it shows
// and takes nothing. Hovering shows the breakdown as a tooltip; a click opens
// it in a popover. The figures are read while the window is active and the
// bar is shown (`SessionUsagePoll`); the bar redraws only when they change.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace tolvane {

class Clock;
class SceneActivitySource;
class SessionHeaderPopover;
class SessionUsagePoll;

class SessionUsageBarView : public QWidget {
    Q_OBJECT
public:
    SessionUsageBarView(APIClient client, SessionConversationTarget target, SceneActivitySource* scene,
                        Clock* clock = nullptr, QWidget* parent = nullptr);

    SessionUsagePoll& poll() const { return *m_poll; }
    /// The shown summary (empty without figures).
    QString summary() const;
    bool isBreakdownShown() const;
    SessionHeaderPopover* breakdownPopover() const { return m_popover; }
    /// How many times the line was redrawn for new figures (tests, bench).
    int refreshCount() const { return m_refreshes; }

    void setTarget(SessionConversationTarget target);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    SessionUsagePoll* m_poll;
    QLabel* m_line;
    SessionHeaderPopover* m_popover;
    QLabel* m_breakdown;
    QString m_fullSummary;
    int m_refreshes = 0;
};

} // namespace tolvane
