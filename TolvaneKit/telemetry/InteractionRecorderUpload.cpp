// InteractionRecorder: the batch upload of the waiting events (the loop every
// 2 seconds, the early upload at 30 waiting events, the retry with back-off).
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/telemetry/InteractionEventBatch.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <algorithm>
#include <exception>

namespace tolvane {

void InteractionRecorder::startBatchLoop()
{
    Clock* const clock = m_clock;
    InteractionRecorder* const self = this;
    // The task ends with the recorder: its token is cancelled then, which
    // wakes the sleep.
    OwnedTask::start(this, QStringLiteral("telemetry batch loop"), [clock, self](CancellationToken token) -> QCoro::Task<void> {
        for (;;) {
            token.throwIfCancelled();
            auto sleeping = clock->sleepFor(batchLoopIntervalMs, token);
            co_await std::move(sleeping);
            token.throwIfCancelled();
            auto flushing = self->flush(self->m_senderClient);
            co_await std::move(flushing);
        }
    });
}

void InteractionRecorder::startEarlyUpload()
{
    InteractionRecorder* const self = this;
    OwnedTask::start(this, QStringLiteral("telemetry early upload"), [self](CancellationToken token) -> QCoro::Task<void> {
        token.throwIfCancelled();
        auto flushing = self->flush();
        co_await std::move(flushing);
    });
}

void InteractionRecorder::scheduleRetry()
{
    m_retryDelayMs = std::min(m_retryDelayMs * 2, maxRetryDelayMs);
    ++m_retryGeneration;
    if (m_retryTask) m_retryTask->cancel();
    const qint64 generation = m_retryGeneration;
    const qint64 delay = m_retryDelayMs;
    Clock* const clock = m_clock;
    InteractionRecorder* const self = this;
    m_retryTask = OwnedTask::start(this, QStringLiteral("telemetry upload retry"),
                                   [clock, self, generation, delay](CancellationToken token) -> QCoro::Task<void> {
                                       auto sleeping = clock->sleepFor(delay, token);
                                       co_await std::move(sleeping);
                                       token.throwIfCancelled();
                                       // A newer failure, or recording turned off, took its place.
                                       if (self->m_retryGeneration != generation) co_return;
                                       self->m_retryTask.reset();
                                       if (!self->m_enabled) co_return;
                                       auto flushing = self->flush();
                                       co_await std::move(flushing);
                                   });
}

qsizetype InteractionRecorder::removePending(const QList<qint64>& sequences)
{
    const QSet<qint64> batch(sequences.begin(), sequences.end());
    const qsizetype before = m_pending.size();
    m_pending.removeIf([&](const InteractionEvent& event) { return batch.contains(event.seq); });
    return before - m_pending.size();
}

QCoro::Task<void> InteractionRecorder::flush(std::optional<TelemetryClient> client)
{
    if (!m_enabled) co_return;
    const std::optional<TelemetryClient> sender = client ? client : m_senderClient;
    // A client that cannot post (a test's stand-in) is no client.
    if (!sender || !sender->postEvents) co_return;
    if (m_pending.isEmpty() || m_isFlushing) co_return;

    InteractionEventBatch batch;
    batch.events = m_pending.mid(0, batchLimit);
    QList<qint64> sequences;
    for (const InteractionEvent& event : batch.events) sequences.append(event.seq);
    m_isFlushing = true;

    const QPointer<InteractionRecorder> self(this);
    enum class Result { stored, refused, failed };
    Result result = Result::failed;
    qint64 dropped = 0;
    try {
        auto posting = sender->postEvents(batch.toBytes());
        const QByteArray answer = co_await std::move(posting);
        if (!self) co_return;
        // A receipt of the wrong shape (no "dropped") is a failure to retry.
        const InteractionEventReceipt receipt = InteractionEventReceipt::fromBytes(answer);
        dropped = std::max<qint64>(0, receipt.dropped);
        result = Result::stored;
    } catch (const TelemetryBatchRefused&) {
        result = Result::refused;
    } catch (...) {
        result = Result::failed;
    }
    if (!self) co_return;

    switch (result) {
    case Result::stored:
        removePending(sequences);
        m_droppedCount += dropped;
        m_retryDelayMs = initialRetryDelayMs;
        break;
    case Result::refused:
        // Given up: only the events still waiting are counted (turning
        // recording off meanwhile counted the others already).
        m_droppedCount += removePending(sequences);
        m_retryDelayMs = initialRetryDelayMs;
        break;
    case Result::failed:
        scheduleRetry();
        break;
    }
    m_isFlushing = false;
    Q_EMIT changed();
}

} // namespace tolvane
