/*
 * Runs its action as a task owned by the button and shows a busy state until the action returns.
 */
#include "TolvaneKit/views/chat/TryAgainButton.h"

#include "TolvaneKit/core/OwnedTask.h"

namespace tolvane {

TryAgainButton::TryAgainButton(ChatAsyncAction action, QWidget* parent)
    : TNPillButton(Kind::secondary, QStringLiteral("Try again"), parent)
    , m_action(std::move(action))
{
    setObjectName(QStringLiteral("chat-try-again"));
    setAccessibleName(QStringLiteral("Try again"));
    connect(this, &QAbstractButton::clicked, this, &TryAgainButton::run);
}

void TryAgainButton::run()
{
    // The busy flag keeps a second run from starting while one is under way.
    if (m_busy || !m_action) return;
    m_busy = true;
    setText(QStringLiteral("Sending…"));
    setEnabled(false);
    OwnedTask::start(this, QStringLiteral("try again"), [this, action = m_action](CancellationToken token) -> QCoro::Task<void> {
        co_await action();
        // A cancelled task leaves here, before the lines below touch the button.
        token.throwIfCancelled();
        m_busy = false;
        setText(QStringLiteral("Try again"));
        setEnabled(true);
    });
}

} // namespace tolvane
