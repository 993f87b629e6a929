#include "TolvaneKit/views/chat/SendAgainButton.h"

#include "TolvaneKit/core/OwnedTask.h"

namespace tolvane {

SendAgainButton::SendAgainButton(ChatAsyncAction action, QWidget* parent)
    : TNPillButton(Kind::secondary, QStringLiteral("Send again"), parent)
    , m_action(std::move(action))
{
    setObjectName(QStringLiteral("chat-send-again"));
    setAccessibleName(QStringLiteral("Send again"));
    setCompact(true);
    connect(this, &QAbstractButton::clicked, this, &SendAgainButton::run);
}

void SendAgainButton::setPhase(Phase phase)
{
    m_phase = phase;
    switch (phase) {
    case Phase::idle: setText(QStringLiteral("Send again")); break;
    case Phase::sending: setText(QStringLiteral("Sending…")); break;
    case Phase::sent: setText(QStringLiteral("Sent")); break;
    }
    setEnabled(phase == Phase::idle);
}

void SendAgainButton::run()
{
    if (m_phase != Phase::idle || !m_action) return;
    setPhase(Phase::sending);
    OwnedTask::start(this, QStringLiteral("send again"), [this, action = m_action](CancellationToken token) -> QCoro::Task<void> {
        const bool ok = co_await action();
        token.throwIfCancelled();
        setPhase(ok ? Phase::sent : Phase::idle);
    });
}

} // namespace tolvane
