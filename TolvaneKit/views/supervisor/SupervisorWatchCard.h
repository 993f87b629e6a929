#pragma once
// One persistent watch: its title, session, a status that is evaluated again
// every 10 seconds on the given clock ("Watching", "Waiting for a fresh
// check", "Paused — waiting for it to come back", "Watch off"), its check
// and change times, error, source and latest activity, and the controls to
// turn it off or on and to remove it after a confirmation.

#include "TolvaneKit/models/supervisor/SupervisorWatch.h"

#include <QtWidgets/QFrame>

class QLabel;
class QPushButton;
class QToolButton;

namespace tolvane {

class Clock;
class SymbolLabel;

class SupervisorWatchCard : public QFrame {
    Q_OBJECT
public:
    SupervisorWatchCard(SupervisorWatch watch, qint64 intervalSeconds, bool isUpdating, Clock& clock, QWidget* parent = nullptr);

    void setInputs(SupervisorWatch watch, qint64 intervalSeconds, bool isUpdating);
    const SupervisorWatch& watch() const { return m_watch; }
    /// The title, else the session id.
    QString displayTitle() const;
    /// The status line's text at `now`.
    QString statusText(const QDateTime& now) const;
    /// A time text in the owner's locale ("Dec 18, 2026, 8:12:40 AM").
    static QString timeText(const QDateTime& at);

    QLabel* statusLine() const { return m_status; }
    QPushButton* toggleButton() const { return m_toggle; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* confirmRemoveButton() const { return m_confirmRemove; }
    QPushButton* cancelRemoveButton() const { return m_cancelRemove; }

Q_SIGNALS:
    void toggleRequested();
    void removeRequested();

private:
    void apply();
    void applyStatus();

    SupervisorWatch m_watch;
    qint64 m_interval;
    bool m_isUpdating;
    Clock& m_clock;
    bool m_confirmingRemove = false;
    QLabel* m_title;
    QLabel* m_where;
    QLabel* m_status;
    QLabel* m_checked;
    QLabel* m_changed;
    SymbolLabel* m_error;
    QLabel* m_source;
    QLabel* m_tail;
    QToolButton* m_fullToggle;
    QLabel* m_full;
    QPushButton* m_toggle;
    QPushButton* m_remove;
    QWidget* m_confirmBox;
    QPushButton* m_confirmRemove;
    QPushButton* m_cancelRemove;
};

} // namespace tolvane
