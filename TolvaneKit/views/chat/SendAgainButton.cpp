/*
 * Runs a resend action from a button whose phase sets its title, accessible name and whether it
 * can be pressed. A click moves it to sending, and the action's result moves it to sent or back to
 * idle.
 */
#include "TolvaneKit/views/chat/SendAgainButton.h"

#include "TolvaneKit/core/OwnedTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace tolvane {

SendAgainButton::SendAgainButton(ChatAsyncAction action, QWidget* parent)
    : TNPillButton(Kind::secondary, titleOf(Phase::idle), parent)
    , m_action(std::move(action))
{
    setObjectName(QStringLiteral("chat-send-again"));
    setAccessibleName(titleOf(Phase::idle));
    connect(this, &QAbstractButton::clicked, this, &SendAgainButton::run);
}

QString SendAgainButton::titleOf(Phase phase)
{
    switch (phase) {
    case Phase::idle: return QStringLiteral("Send again");
    case Phase::sending: return QStringLiteral("Sending…");
    case Phase::sent: return QStringLiteral("Sent again");
    }
    return {};
}

void SendAgainButton::setPhase(Phase phase)
{
    m_phase = phase;
    setText(titleOf(phase));
    setAccessibleName(titleOf(phase)); // the title is the label
    setEnabled(phase == Phase::idle);
}

void SendAgainButton::run()
{
    // An empty action leaves the button idle, since calling an empty function would fail.
    if (m_phase != Phase::idle || !m_action) return;
    setPhase(Phase::sending);
    // Not tied to the button: a row rebuilt meanwhile must not cut the resend short.
    QPointer<SendAgainButton> self(this);
    // The application owns the task and the lambda holds its own copy of the action, because
    // m_action is destroyed with the button.
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("send again"),
                     [self, action = m_action](CancellationToken) -> QCoro::Task<void> {
                         const bool ok = co_await action();
                         // The QPointer is null if the button was destroyed during the wait.
                         if (self) self->setPhase(ok ? Phase::sent : Phase::idle);
                     });
}

} // namespace tolvane
