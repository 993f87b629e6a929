#pragma once
// The one-line notice beside content whose long request is still loading.
//
// While the request runs, and once it has run for `showAfter` seconds, it shows
// a small spinner and "<active text> <percent>%" (and " · <seconds>s" when asked);
// after a failure a tinted line with a warning mark, the failure text and, with
// a retry action, a "Retry" pill. Otherwise it shows nothing and takes no space.
//
// It draws a RequestProgress that the caller keeps; while that request runs it
// recomputes what it shows four times a second on an injected clock. The ticking
// runs only while the notice is shown (before the show delay it waits once for
// the delay), and painting reuses the text and geometry made at each change.

#include "TolvaneKit/models/RequestProgress.h"

#include "TolvaneKit/core/Cancellation.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

namespace tolvane {

class ActivitySpinner;
class Clock;
class DesignLabel;
class SymbolView;
class TNPillButton;

class ProgressNotice : public QWidget {
    Q_OBJECT
public:
    struct Loading {
        QString line;
        bool operator==(const Loading&) const = default;
    };
    struct Failed {
        QString message;
        std::optional<int> percent;
        bool operator==(const Failed&) const = default;
    };
    struct Hidden {
        bool operator==(const Hidden&) const = default;
    };
    using Display = std::variant<Loading, Failed, Hidden>;

    /// What the caller hands in besides the progress value.
    struct Options {
        QString activeText;
        QString subject;
        std::optional<QString> failure;
        bool retriesAutomatically = false;
        double showAfter = 0;
        bool selfTimeout = false;
        bool showsSeconds = false;
        std::function<void()> onRetry;
    };

    /// The period of the redraw while a request runs.
    static constexpr qint64 kTickMs = 250;

    explicit ProgressNotice(Clock* clock, QWidget* parent = nullptr);
    ~ProgressNotice() override;

    /// Shows `progress` with `options` (an absent failure takes the progress value's text).
    void setNotice(const RequestProgress& progress, Options options);
    /// The same options with a new progress value.
    void setProgress(const RequestProgress& progress);

    const RequestProgress& progress() const { return m_progress; }
    std::optional<QString> failure() const { return m_failure; }
    /// What the notice shows now.
    const Display& currentDisplay() const { return m_display; }
    /// Whether the periodic redraw is running.
    bool isTicking() const { return m_ticking; }

    /// The display rule at `nowMs` (uptime ms).
    static Display display(const RequestProgress& progress, const QString& activeText, const QString& subject,
        const std::optional<QString>& failure, double showAfter, bool selfTimeout, bool showsSeconds, qint64 nowMs);
    /// The text of the failure row.
    static QString failureLine(const QString& message, std::optional<int> percent, bool retriesAutomatically);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class LoadingLine;
    class FailureRow;

    void refresh();
    void apply(const Display& display);
    void restartTicking();
    void stopTicking();
    QCoro::Task<void> tick(CancellationToken token);
    qint64 nextWakeMs() const;

    Clock* m_clock;
    RequestProgress m_progress;
    Options m_options;
    std::optional<QString> m_failure;
    Display m_display = Hidden{};
    bool m_ticking = false;
    CancellationToken m_tickToken;

    QWidget* m_loadingRow;
    ActivitySpinner* m_loadingSpinner;
    LoadingLine* m_loadingLine;
    FailureRow* m_failureRow;
    QWidget* m_markBox;
    SymbolView* m_failureMark;
    ActivitySpinner* m_failureSpinner;
    DesignLabel* m_failureText;
    TNPillButton* m_retry;
};

} // namespace tolvane
