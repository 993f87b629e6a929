#pragma once
// Replays one recording: events are fed one by one in their recorded rhythm,
// every pause longer than 1.2 s shortened to 1.2 s; events with equal times
// are fed in the same turn, but the player lets the event loop run after 8 ms
// of feeding so that a flood of them never freezes the window. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneMac/terminal/Recording.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;

class RecordingPlayer : public QObject {
    Q_OBJECT
public:
    static constexpr double longestWaitSeconds = 1.2;
    static constexpr qint64 feedBudgetMs = 8;
    using Loader = std::function<QCoro::Task<Asciicast>(QString file)>;

    /// `loader` defaults to the home server fetch.
    explicit RecordingPlayer(Recording recording, Clock* clock = nullptr, Loader loader = {}, QObject* parent = nullptr);
    ~RecordingPlayer() override;

    const Recording& recording() const { return m_recording; }
    const std::optional<Asciicast>& cast() const { return m_cast; }
    int index() const { return m_index; }
    bool playing() const { return m_playing; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    /// "Loading…", "", or "3/120 events · 62s recorded".
    QString status() const;

    /// Fetches and parses the recording once; a failure is kept in `error`.
    QCoro::Task<void> load();
    void play();
    void pause();
    void restart();

    std::function<void(const QString& data)> onFeed;
    std::function<void()> onClear;

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> runLoop(QPointer<RecordingPlayer> self, CancellationToken token);

    Recording m_recording;
    Clock* m_clock;
    Loader m_loader;
    std::optional<Asciicast> m_cast;
    int m_index = 0;
    bool m_playing = false;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<CancellationToken> m_task;
};

} // namespace tolvane
