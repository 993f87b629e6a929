#pragma once
// The read-only view of one session's recent output: the whole surface of a
// view-only tab. It never attaches to the session's terminal, sends no input
// and never starts, stops or moves the session; its only server call is the
// tail read (GET "/api/home/tail"), whose answer must name this session.
//
// While the window is active it reads at once and then 2 seconds after each
// read ends (reads never overlap; a slow answer stretches the period); while
// it is not, nothing is read and "Polling paused in background" shows. The
// Refresh button reads once in a task of its own; a press during a read does
// nothing. A failed read clears the shown text (no stale output beside a
// failure) and shows "View-only refresh failed: <reason>" until the next good
// read. Copy puts exactly the received tail on the clipboard. Timers run on
// the injected clock; the scene's activity comes from `scene`.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/sessions/SessionTailSnapshotState.h"
#include "TolvaneKit/networking/sessionlifecycle/SessionAccessService.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace tolvane {

class Clipboard;
class Clock;
class SceneActivitySource;

class MacSessionTailView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 pollIntervalMs = 2'000;

    struct Services {
        Clock* clock = nullptr;
        /// Null: the view's own window decides (`WindowSceneActivity`).
        SceneActivitySource* scene = nullptr;
        Clipboard* clipboard = nullptr;
        /// The machine's name in the registry (the raw id when unknown) and the CLI's display name.
        QString machineName;
        QString cliName;
    };

    MacSessionTailView(SessionAccessTarget target, SessionAccessService service, std::function<void()> onClose,
                       Services services, QWidget* parent = nullptr);
    ~MacSessionTailView() override;

    /// "View only — <title>" (the tab's window title too).
    static QString titleText(const QString& title);
    /// "<machine> · <CLI> · never attaches or moves the session".
    static QString subtitleText(const QString& machineName, const QString& cliName);

    /// One read in a task of its own (the Refresh button).
    void refresh();
    /// Copies the latest tail, or says why it cannot.
    void copyTail();

    const std::optional<SessionTailResponse>& snapshot() const { return m_snapshot.latest(); }
    const std::optional<QString>& error() const { return m_error; }
    bool isRefreshing() const { return m_refreshing; }
    bool isPolling() const { return m_polling.has_value(); }
    /// Reads that reached the server, started by polling or Refresh.
    int readsStarted() const { return m_readsStarted; }

    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QLabel* errorBanner() const { return m_banner; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* idleLabel() const { return m_idle; }
    QLabel* pausedLabel() const { return m_paused; }
    QPlainTextEdit* text() const { return m_text; }
    QWidget* placeholder() const { return m_placeholder; }
    QLabel* placeholderTitle() const { return m_placeholderTitle; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* refreshButton() const { return m_refresh; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> read(CancellationToken token);
    void restartPolling();
    void render();

    SessionAccessTarget m_target;
    SessionAccessService m_service;
    std::function<void()> m_onClose;
    Services m_services;
    SceneActivitySource* m_scene = nullptr;
    SessionTailSnapshotState m_snapshot;
    std::optional<QString> m_error;
    bool m_refreshing = false;
    bool m_shown = false;
    int m_readsStarted = 0;
    std::optional<CancellationToken> m_polling;

    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QProgressBar* m_spinner = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_copy = nullptr;
    QLabel* m_banner = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_idle = nullptr;
    QLabel* m_paused = nullptr;
    QStackedWidget* m_content = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QWidget* m_placeholder = nullptr;
    QLabel* m_placeholderTitle = nullptr;
};

} // namespace tolvane
