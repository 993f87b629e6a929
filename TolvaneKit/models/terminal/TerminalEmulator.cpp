/*
 * Runs one terminal screen on a thread of its own: callers queue closures, and the parser thread
 * applies them in call order and turns the results into frames and signals. Output chunks,
 * resizes, keys and mouse events go through post(), which wakes drain(), and drain() calls
 * publish() after each piece of work. Once the constructor has started the thread, the screen is
 * used only there. The queue and the newest frame each have their own mutex, and signals return as
 * queued calls on this object.
 */
#include "TolvaneKit/models/terminal/TerminalEmulator.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

namespace tolvane {

class TerminalEmulator::Worker : public QObject {
public:
    Worker(int rows, int columns, std::shared_ptr<TerminalScrollback> scrollback)
        : screen(rows, columns, std::move(scrollback))
    {
        sincePublish.start();
    }
    TerminalScreen screen;
    QElapsedTimer sincePublish;
};

TerminalEmulator::TerminalEmulator(int rows, int columns, int scrollbackLines, QObject* parent)
    : QObject(parent), m_scrollback(std::make_shared<TerminalScrollback>(scrollbackLines)), m_rows(rows), m_columns(columns)
{
    m_worker = new Worker(rows, columns, m_scrollback);
    // Taken before the worker changes threads, so latestFrame() has something to return before the
    // parser thread has done any work.
    m_frame = m_worker->screen.takeFrame();
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("terminal-parser"));
    m_worker->moveToThread(m_thread);
    // After the move the worker belongs to the parser thread, so it is deleted there as the thread
    // finishes, not by the destructor.
    QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

TerminalEmulator::~TerminalEmulator()
{
    // Makes drain() stop after the piece of work in hand and drop the rest of the queue. The wait
    // must end before the members go, since drain() uses them through `this`.
    m_stopping.store(true);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void TerminalEmulator::post(std::function<void(TerminalScreen&)> work)
{
    // One queue in the order of the calls; the parser thread is woken only
    // when it has emptied it, so a stream of chunks costs one wake-up, not
    // one event each.
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.push_back(std::move(work));
        if (m_drainPosted) return;
        m_drainPosted = true;
    }
    QMetaObject::invokeMethod(m_worker, [this] { drain(); }, Qt::QueuedConnection);
}

void TerminalEmulator::drain()
{
    // Runs on the parser thread until the queue is empty (or the emulator goes).
    while (!m_stopping.load()) {
        std::function<void(TerminalScreen&)> work;
        {
            // The lock covers the queue alone, so callers can post while a chunk is being parsed.
            std::lock_guard lock(m_queueMutex);
            // Emptiness is tested and the flag cleared under one lock. A post() between the two
            // would still see the flag set, and its work would get no wake-up.
            if (m_queue.empty()) {
                m_drainPosted = false; // the next call posts a drain again
                return;
            }
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        work(m_worker->screen);
        publish(m_worker->screen);
    }
}

void TerminalEmulator::publish(TerminalScreen& screen)
{
    // Runs on the parser thread. Notices go to the main thread through this
    // object, so they are dropped with it. While more output is already
    // queued, a frame is made at most every few milliseconds: views take one
    // per 16 ms at most, and the last chunk of a burst always publishes.
    const bool moreQueued = m_backlog.load() > 0;
    const qint64 sincePublish = m_worker->sincePublish.elapsed();
    // With more bytes waiting, no frame is made 5 ms after the last one; at 10 ms one is made only
    // if the last was taken; from 16 ms on one is made either way.
    if (moreQueued && (sincePublish < busyFrameIntervalMs ||
                       (m_frameUntaken.load(std::memory_order_relaxed) && sincePublish < untakenFrameIntervalMs))) {
        // Replies and encoded input leave even when the frame is put off, so a program waiting for
        // an answer is not held up by the pacing.
        const QByteArray bytes = screen.takeOutput();
        if (!bytes.isEmpty())
            QMetaObject::invokeMethod(this, [this, bytes] { Q_EMIT output(bytes); }, Qt::QueuedConnection);
        return;
    }
    m_worker->sincePublish.restart();
    if (TerminalFramePtr frame = screen.takeFrame()) {
        {
            std::lock_guard lock(m_frameMutex);
            m_frame = frame;
            m_frameUntaken.store(true, std::memory_order_relaxed);
        }
        // Compared with the last published frame, so several bells between two frames give one
        // signal.
        const bool rang = frame->bells != m_bellsSeen;
        m_bellsSeen = frame->bells;
        const bool retitled = frame->title != m_titleSeen;
        m_titleSeen = frame->title;
        if (rang) QMetaObject::invokeMethod(this, [this] { Q_EMIT bell(); }, Qt::QueuedConnection);
        if (retitled)
            QMetaObject::invokeMethod(this, [this, title = frame->title] { Q_EMIT titleChanged(title); },
                                      Qt::QueuedConnection);
        if (!m_noticePending.exchange(true))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the signal, so a frame published while the slots run posts a
                    // notice of its own.
                    m_noticePending.store(false);
                    Q_EMIT frameAvailable();
                },
                Qt::QueuedConnection);
    }
    const QByteArray bytes = screen.takeOutput();
    if (!bytes.isEmpty())
        QMetaObject::invokeMethod(this, [this, bytes] { Q_EMIT output(bytes); }, Qt::QueuedConnection);
}

void TerminalEmulator::feed(const QByteArray& bytes)
{
    if (bytes.isEmpty()) return;
    const qint64 size = bytes.size();
    // Counted before it is queued, so the parser thread cannot subtract bytes that were not added
    // yet.
    m_backlog.fetch_add(size);
    post([this, bytes, size](TerminalScreen& screen) {
        screen.feed(bytes);
        // fetch_sub returns the count before this chunk. With the limit at 1048576, a step from
        // 1050000 down by 4096 to 1045904 crosses it and signals; the next chunk starts below the
        // limit and does not.
        const qint64 before = m_backlog.fetch_sub(size);
        if (before > backlogLimit && before - size <= backlogLimit)
            QMetaObject::invokeMethod(this, [this] { Q_EMIT backlogDrained(); }, Qt::QueuedConnection);
    });
}

void TerminalEmulator::resize(int rows, int columns)
{
    m_rows = rows;
    m_columns = columns;
    post([rows, columns](TerminalScreen& screen) { screen.resize(rows, columns); });
}

void TerminalEmulator::reset()
{
    post([](TerminalScreen& screen) { screen.reset(); });
}

void TerminalEmulator::typeCharacter(char32_t character, int modifiers)
{
    post([character, modifiers](TerminalScreen& screen) { screen.typeCharacter(character, modifiers); });
}

void TerminalEmulator::typeKey(TerminalKey key, int modifiers, int functionNumber)
{
    post([key, modifiers, functionNumber](TerminalScreen& screen) { screen.typeKey(key, modifiers, functionNumber); });
}

void TerminalEmulator::paste(const QString& text)
{
    post([text](TerminalScreen& screen) { screen.paste(text); });
}

void TerminalEmulator::mouseButton(int row, int column, int button, bool pressed, int modifiers)
{
    post([=](TerminalScreen& screen) { screen.mouseButton(row, column, button, pressed, modifiers); });
}

TerminalFramePtr TerminalEmulator::latestFrame() const
{
    std::lock_guard lock(m_frameMutex);
    // Cleared under the lock that publish() holds when setting it, so the flag speaks of the same
    // frame that is returned.
    m_frameUntaken.store(false, std::memory_order_relaxed);
    return m_frame;
}

void TerminalEmulator::waitForIdle()
{
    // The empty call queues behind a drain() already posted, and that one runs until the queue is
    // empty. Called on the parser thread itself, this would deadlock.
    QMetaObject::invokeMethod(m_worker, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::sendPostedEvents(this);
}

} // namespace tolvane
