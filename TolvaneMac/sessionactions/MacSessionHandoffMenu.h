#pragma once
// The menu button in a live session's row with which the owner picks the CLI
// to hand the conversation to. Active items are the targets that can start on
// the source's machine now; CLIs whose launch there waits follow, disabled,
// as "<CLI> — Launch on Windows waits for a terminal-service update". While a
// hand-off of the session runs the label reads "Handing off…" (hourglass) and
// the menu cannot open; it is also disabled without targets. Showing the
// button (and a change of the source's machine) refreshes the waiting list
// of a machine behind the home server; the home server itself is not asked.

#include "TolvaneKit/models/sessionlifecycle/SessionHandoff.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QToolButton>

#include <functional>

class QMenu;

namespace tolvane {

class LaunchWait;

class MacSessionHandoffMenu : public QToolButton {
    Q_OBJECT
public:
    struct Item {
        CLIKind cli;
        QString title;
        bool enabled = true;
        bool operator==(const Item&) const = default;
    };

    /// `makeClient` builds the client of each refresh.
    MacSessionHandoffMenu(SessionHandoffSource source, QList<CLIKind> targets, LaunchWait* launchWait,
                          std::function<APIClient()> makeClient, QWidget* parent = nullptr);

    /// The items in menu order.
    static QList<Item> items(const SessionHandoffSource& source, const QList<CLIKind>& targets, const LaunchWait& wait);
    /// "Hand off to…" or "Handing off…".
    static QString labelText(bool isRunning);

    void setRunning(bool running);
    void setSource(SessionHandoffSource source);
    void setTargets(QList<CLIKind> targets);
    bool isRunning() const { return m_running; }
    /// Builds the items now (the menu does it each time it opens).
    void rebuildMenu();
    /// How many refreshes this button started.
    int refreshCount() const { return m_refreshes; }

Q_SIGNALS:
    void chosen(const CLIKind& target);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshWaiting();
    void updateState();

    SessionHandoffSource m_source;
    QList<CLIKind> m_targets;
    LaunchWait* m_wait;
    std::function<APIClient()> m_makeClient;
    QMenu* m_menu;
    bool m_running = false;
    bool m_refreshedOnce = false;
    int m_refreshes = 0;
};

} // namespace tolvane
