#pragma once
// Three groups of the notification settings form over the page's store:
// "Muted sessions" (each with Unmute), "Try it" ("Send a test message" and
// its result line) and "Recent" (the server's decisions with their
// outcomes, in the server's order). It loads nothing itself; the lists are
// rebuilt only when the document's mutes or the status's decisions differ
// from what is shown. Failures go to the store's report line.

#include "TolvaneKit/models/notify/NotifySettings.h"
#include "TolvaneKit/models/notify/NotifyStatus.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class NotificationSettingsStore;

class NotificationListsSections : public QWidget {
    Q_OBJECT
public:
    explicit NotificationListsSections(NotificationSettingsStore* store, QWidget* parent = nullptr);

    /// "until you unmute it", or "until " + the end in the local short date and time.
    static QString until(const std::optional<QString>& isoText);
    /// The second line of a muted row: machine · CLI · end.
    static QString muteDetail(const NotifyMute& mute, const QMap<QString, QString>& machines);
    /// The second line of a decision: machine · CLI · event, parts without text left out.
    static QString decisionDetail(const NotifyDecision& decision, const QMap<QString, QString>& machines);

    /// How many times each list was built (a equal answer builds nothing).
    int mutedBuilds() const { return m_mutedBuilds; }
    int recentBuilds() const { return m_recentBuilds; }

private:
    void syncMuted();
    void syncRecent();
    void syncTest();
    void syncBusy();

    NotificationSettingsStore* m_store;
    QVBoxLayout* m_mutedRows = nullptr;
    QVBoxLayout* m_recentRows = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_testLine = nullptr;
    std::optional<QList<NotifyMute>> m_shownMutes;
    std::optional<QList<NotifyDecision>> m_shownRecent;
    int m_mutedBuilds = 0;
    int m_recentBuilds = 0;
};

} // namespace tolvane
