/*
 * Turns keystrokes and application notices into two flags and announces their changes. A keystroke
 * moves a deadline that a single waiting task watches; that task running out and `endTyping` both
 * end in `setTyping(false)` followed by `notifyTypingEnded`. Notices and a new probe go through
 * `refresh`, which announces only a real change. State observers stay until removed, while
 * typing-end observers are used up by one call.
 */
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"

namespace tolvane {

WorkingAnimationGate::WorkingAnimationGate(Clock* clock, QObject* parent)
    : QObject(parent), m_clock(clock ? clock : Clock::system())
{
}

WorkingAnimationGate::~WorkingAnimationGate()
{
    if (m_idleTask) m_idleTask->cancel();
}

void WorkingAnimationGate::noteKeystroke()
{
    if (!m_typing) setTyping(true);
    m_typingEndsAtMs = m_clock->uptimeMs() + typingIdleDurationMs;
    // One waiting task whose end moves on with every key: a keystroke starts
    // no task and no timer of its own.
    if (m_idleTask) return;
    QPointer<WorkingAnimationGate> self(this);
    Clock* clock = m_clock;
    m_idleTask = OwnedTask::start(this, QStringLiteral("typing idle wait"),
                                  [self, clock](CancellationToken token) -> QCoro::Task<void> {
                                      // A key at 0 ms sets the end to 400 and one at 300 moves it
                                      // to 700: the wake at 400 finds 300 ms left and sleeps
                                      // again, and the wake at 700 leaves the loop.
                                      for (;;) {
                                          if (token.isCancelled() || !self) co_return;
                                          const qint64 left = self->m_typingEndsAtMs - clock->uptimeMs();
                                          if (left <= 0) break;
                                          co_await clock->sleepFor(left, token);
                                      }
                                      // Emptied before any observer runs, so a keystroke made from
                                      // a callback starts a fresh wait instead of relying on this
                                      // finished one.
                                      self->m_idleTask.reset();
                                      if (self->m_typing) self->setTyping(false);
                                      self->notifyTypingEnded();
                                  });
}

void WorkingAnimationGate::endTyping()
{
    if (m_idleTask) {
        m_idleTask->cancel();
        m_idleTask.reset();
    }
    if (m_typing) setTyping(false);
    notifyTypingEnded();
}

QUuid WorkingAnimationGate::addTypingEndObserver(std::function<void()> callback)
{
    const QUuid id = QUuid::createUuid();
    if (m_typing) m_typingEndObservers.append(qMakePair(id, std::move(callback)));
    else if (callback) callback();
    return id;
}

void WorkingAnimationGate::removeTypingEndObserver(const QUuid& id)
{
    m_typingEndObservers.removeIf([&id](const auto& entry) { return entry.first == id; });
}

QUuid WorkingAnimationGate::addStateObserver(std::function<void()> callback)
{
    const QUuid id = QUuid::createUuid();
    m_stateObservers.append(qMakePair(id, std::move(callback)));
    return id;
}

void WorkingAnimationGate::removeStateObserver(const QUuid& id)
{
    m_stateObservers.removeIf([&id](const auto& entry) { return entry.first == id; });
}

void WorkingAnimationGate::setActiveProbe(std::function<bool()> probe)
{
    m_probe = std::move(probe);
    refresh();
}

void WorkingAnimationGate::notice(Notice notice)
{
    // Typing ends before the probe is asked, so listeners to the activity change already read
    // `isTyping` as false.
    if (notice == Notice::resignedActive || notice == Notice::hidden) endTyping();
    refresh();
}

void WorkingAnimationGate::refresh()
{
    // Without a probe the flag keeps its value, which starts as true.
    if (!m_probe) return;
    const bool active = m_probe();
    if (active == m_active) return;
    m_active = active;
    Q_EMIT activeChanged(active);
    notifyStateObservers();
}

void WorkingAnimationGate::setTyping(bool typing)
{
    m_typing = typing;
    Q_EMIT typingChanged(typing);
    notifyStateObservers();
}

void WorkingAnimationGate::notifyStateObservers()
{
    // Iterates over a copy because a callback may add or remove observers; one removed during the
    // round is still called in it.
    const auto snapshot = m_stateObservers;
    for (const auto& entry : snapshot) {
        if (entry.second) entry.second();
    }
}

void WorkingAnimationGate::notifyTypingEnded()
{
    if (m_typingEndObservers.isEmpty()) return;
    // The list is emptied before the calls, which makes each callback one-shot even if it ends
    // typing again.
    const auto snapshot = std::exchange(m_typingEndObservers, {});
    for (const auto& entry : snapshot) {
        if (entry.second) entry.second();
    }
}

} // namespace tolvane
