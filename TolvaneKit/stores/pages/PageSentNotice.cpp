/*
 * Puts up a short text and takes it back after a wait, where each show starts its own task and a
 * shared counter lets just the latest one clear the text.
 */
#include "TolvaneKit/stores/pages/PageSentNotice.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/pages/PageSubmitMessage.h"

namespace tolvane {

PageSentNotice::PageSentNotice(Clock* clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
{
}

void PageSentNotice::show(const QString& title)
{
    const QString text = PageSubmitMessage::toastText(title);
    const quint64 shown = ++m_shown;
    // A repeat of the same title emits nothing, yet the raised counter still gives it a full new
    // wait: shown at 0 and at 2,000 ms, the text goes at 5,000.
    if (m_text != text) {
        m_text = text;
        Q_EMIT textChanged();
    }
    QPointer<Clock> clock = m_clock;
    OwnedTask::start(this, QStringLiteral("page sent notice"), [this, clock, shown](CancellationToken token) -> QCoro::Task<void> {
        if (!clock) co_return;
        QCoro::Task<void> waiting = clock->sleepFor(shownMs, token);
        co_await std::move(waiting);
        token.throwIfCancelled();
        // A later show owns the text and its own 3 s.
        if (shown != m_shown || !m_text) co_return;
        m_text.reset();
        Q_EMIT textChanged();
    });
}

} // namespace tolvane
