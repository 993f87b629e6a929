#pragma once
// One terminal's state machine on a parser thread of its own. Output of the
// program is parsed there; after each chunk the thread publishes an immutable
// frame (while more output waits in the queue, at most one per 8 ms, and one
// per 16 ms while the one before waits to be taken), which
// views take with `latestFrame()` when `frameAvailable` fires
// (one notice is pending at most, however many chunks arrive). Keys, pastes
// and mouse events are encoded on the same thread and come back as `output`,
// together with the program's query replies. Create and use on the main thread.

#include "TolvaneKit/models/terminal/TerminalScreen.h"

#include <QtCore/QObject>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace tolvane {

class TerminalEmulator : public QObject {
    Q_OBJECT
public:
    /// Bytes given to `feed` and not yet parsed above which `backlogged()` is
    /// true; readers of a fast program pause until `backlogDrained`.
    static constexpr qint64 backlogLimit = 1 << 20;
    /// While output is queued behind a chunk, frames are made at most this
    /// often (half a view's 16 ms, so a view never takes a frame older than
    /// that while output streams in).
    static constexpr qint64 busyFrameIntervalMs = 8;
    /// While output is queued and nobody took the newest frame yet (a view
    /// takes at most one per 16 ms, more slowly while painting a flood), the
    /// next is made only once that one is a view's interval old: rows read
    /// into frames nobody takes are work the parser thread need not do.
    static constexpr qint64 untakenFrameIntervalMs = 16;

    TerminalEmulator(int rows, int columns, int scrollbackLines = TerminalScrollback::defaultCapacity,
                     QObject* parent = nullptr);
    ~TerminalEmulator() override;

    void feed(const QByteArray& bytes);
    void resize(int rows, int columns);
    void reset();
    void typeCharacter(char32_t character, int modifiers);
    void typeKey(TerminalKey key, int modifiers, int functionNumber = 0);
    void paste(const QString& text);
    void mouseButton(int row, int column, int button, bool pressed, int modifiers);

    /// The newest published frame (never null: an empty first frame exists).
    TerminalFramePtr latestFrame() const;
    /// The size last asked for; frames reach it once the parser thread has
    /// handled the resize, so a program started now is given this one.
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    const std::shared_ptr<TerminalScrollback>& scrollback() const { return m_scrollback; }
    bool backlogged() const { return m_backlog.load() > backlogLimit; }
    qint64 backlogBytes() const { return m_backlog.load(); }

    /// Blocks until the parser thread has handled everything queued so far and
    /// delivers the notices it posted. For tests and benchmarks.
    void waitForIdle();

Q_SIGNALS:
    void frameAvailable();
    /// Bytes for the program: encoded input and replies to its queries.
    void output(const QByteArray& bytes);
    void bell();
    void titleChanged(const QString& title);
    void backlogDrained();

private:
    class Worker;
    void post(std::function<void(TerminalScreen&)> work);
    void drain();
    void publish(TerminalScreen& screen);

    std::shared_ptr<TerminalScrollback> m_scrollback;
    QThread* m_thread = nullptr;
    Worker* m_worker = nullptr;
    mutable std::mutex m_frameMutex;
    TerminalFramePtr m_frame;
    /// The newest frame was published and `latestFrame()` not called since.
    mutable std::atomic<bool> m_frameUntaken{false};
    std::atomic<bool> m_noticePending{false};
    std::atomic<qint64> m_backlog{0};
    std::mutex m_queueMutex;
    std::deque<std::function<void(TerminalScreen&)>> m_queue;
    bool m_drainPosted = false; // guarded by m_queueMutex
    std::atomic<bool> m_stopping{false};
    int m_rows;
    int m_columns;
    std::uint64_t m_bellsSeen = 0;   // parser thread only
    QString m_titleSeen;             // parser thread only
};

} // namespace tolvane
