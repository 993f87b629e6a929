#pragma once
// The switch every working animation consults before it lets a clock run:
// may animations run at all (`isActive`: the application is frontmost, not
// hidden, and one of its windows can be seen), and is the owner typing
// (`isTyping`: from a keystroke in a composer until 0.4 s after the last one,
// or `endTyping()`).
//
// The gate lives in the core layer and knows no windows: the interface layer
// installs the probe that answers "is a window of ours visible and the
// application active" (`setActiveProbe`) and forwards the application's state
// changes (`notice`). One gate serves the whole application; it is made at
// launch and handed to whoever needs it. The idle wait runs on the injected
// clock. Main thread only.

#include "TolvaneKit/core/Cancellation.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;

class WorkingAnimationGate : public QObject {
    Q_OBJECT
public:
    /// Typing ends this long after the last keystroke.
    static constexpr qint64 typingIdleDurationMs = 400;

    /// What the application reports to the gate.
    enum class Notice {
        becameActive,
        resignedActive,
        hidden,
        unhidden,
        windowOcclusionChanged,
        windowMiniaturized,
        windowDeminiaturized,
        windowBecameKey,
        windowResignedKey,
        windowWillClose,
    };

    /// `clock` null: the system clock.
    explicit WorkingAnimationGate(Clock* clock = nullptr, QObject* parent = nullptr);
    ~WorkingAnimationGate() override;

    bool isActive() const { return m_active; }
    bool isTyping() const { return m_typing; }
    /// The same values, for code that is not a view (no difference in this
    /// toolkit, kept so callers can say what they mean).
    bool untrackedIsActive() const { return m_active; }
    bool untrackedIsTyping() const { return m_typing; }
    /// Active and not typing.
    bool allowsClocks() const { return m_active && !m_typing; }

    /// Typing on; restarts the 0.4 s idle wait.
    void noteKeystroke();
    /// Typing off at once; runs the typing-end observers (also when not typing).
    void endTyping();

    /// Registers a one-shot callback for the end of typing, or runs it at once
    /// (and keeps nothing) when the owner is not typing.
    QUuid addTypingEndObserver(std::function<void()> callback);
    void removeTypingEndObserver(const QUuid& id);
    /// Called after every change of `isActive` or `isTyping`.
    QUuid addStateObserver(std::function<void()> callback);
    void removeStateObserver(const QUuid& id);
    int stateObserverCount() const { return int(m_stateObservers.size()); }
    int typingEndObserverCount() const { return int(m_typingEndObservers.size()); }

    /// The rule of `isActive`: the application is active and not hidden and
    /// one of its windows is visible, not miniaturised and not covered. Set by
    /// the interface layer; the gate asks it at once.
    void setActiveProbe(std::function<bool()> probe);
    /// A state change of the application or one of its windows: resigning or
    /// hiding ends typing first; every notice recomputes `isActive`.
    void notice(Notice notice);

Q_SIGNALS:
    void activeChanged(bool active);
    void typingChanged(bool typing);

private:
    void refresh();
    void setTyping(bool typing);
    void notifyStateObservers();
    void notifyTypingEnded();

    Clock* m_clock = nullptr;
    bool m_active = true;
    bool m_typing = false;
    std::function<bool()> m_probe;
    std::optional<CancellationToken> m_idleTask;
    qint64 m_typingEndsAtMs = 0; ///< when the idle wait ends (the clock's uptime)
    QList<QPair<QUuid, std::function<void()>>> m_typingEndObservers;
    QList<QPair<QUuid, std::function<void()>>> m_stateObservers;
};

} // namespace tolvane
