#pragma once
// The rail's line for an unreachable home server: a red status dot, "Home
// server is offline" and a Retry button, shown while its watch finds the
// server offline and gone as soon as a load succeeds again. The sessions
// the rail showed stay as they were.

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class Clock;
class FleetSidebarStore;
class ServerConnectionWatch;

class ServerConnectionLine final : public QWidget {
    Q_OBJECT
public:
    ServerConnectionLine(FleetSidebarStore& store, Clock& clock, QWidget* parent = nullptr);

    /// "Home server is offline".
    static QString offlineText();
    ServerConnectionWatch& watch() const { return *m_watch; }
    QLabel* label() const { return m_label; }
    QPushButton* retryButton() const { return m_retry; }

private:
    ServerConnectionWatch* m_watch;
    QLabel* m_label;
    QPushButton* m_retry;
};

} // namespace tolvane
