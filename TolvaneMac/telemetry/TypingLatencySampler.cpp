/*
 * Times composer keystrokes up to the event loop's next pause. noteComposerKeystroke() reaches the
 * installed sampler, keystroke() stores a start time and hooks the dispatcher if it is not hooked
 * yet, and turnEnded() unhooks it and feeds each stored wait to the window. When the window
 * returns a summary, it goes to m_report.
 */
#include "TolvaneMac/telemetry/TypingLatencySampler.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QPointer>
#include <QtCore/QThread>

namespace tolvane {

namespace {

QPointer<TypingLatencySampler>& installedTypingSampler()
{
    // A QPointer turns null when the sampler is destroyed, so a later keystroke is ignored instead
    // of reaching a dead object.
    static QPointer<TypingLatencySampler> sampler;
    return sampler;
}

} // namespace

TypingLatencySampler* TypingLatencySampler::installed()
{
    return installedTypingSampler().data();
}

void TypingLatencySampler::setInstalled(TypingLatencySampler* sampler)
{
    installedTypingSampler() = sampler;
}

void TypingLatencySampler::noteComposerKeystroke()
{
    if (TypingLatencySampler* sampler = installed()) sampler->keystroke();
}

TypingLatencySampler::TypingLatencySampler(InteractionRecorder* recorder, Clock* clock, Report report, QObject* parent)
    : QObject(parent)
    , m_recorder(recorder)
    , m_clock(clock ? clock : Clock::system())
    , m_report(std::move(report))
{
    // turnEnded() calls m_report without testing it, so an empty one is replaced here.
    if (!m_report) {
        m_report = [this](const TypingLatencyWindow::Summary& summary) {
            if (!m_recorder) return;
            InteractionDetail detail;
            detail.insert(QStringLiteral("keys"), summary.keys);
            detail.insert(QStringLiteral("p50Ms"), summary.p50Ms);
            detail.insert(QStringLiteral("p95Ms"), summary.p95Ms);
            detail.insert(QStringLiteral("maxMs"), summary.maxMs);
            m_recorder->record(InteractionKind::typing, std::nullopt, std::nullopt, std::nullopt, summary.p95Ms, detail);
        };
    }
}

void TypingLatencySampler::keystroke()
{
    m_starts.append(m_clock->uptimeMs());
    if (m_observerScheduled) return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher) return;
    m_observerScheduled = true;
    // One-shot: the connection is dropped at the first pause.
    m_observer = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { turnEnded(m_clock->uptimeMs()); });
}

void TypingLatencySampler::turnEnded(qint64 nowMs)
{
    m_observerScheduled = false;
    disconnect(m_observer);
    // The list is emptied before any report runs, so a keystroke noted from within a report
    // belongs to the next batch. Starts at 100 and 112 with the pause at 130 add 30 and 18 ms.
    const QList<qint64> starts = std::exchange(m_starts, {});
    for (const qint64 start : starts)
        if (const std::optional<TypingLatencyWindow::Summary> summary = m_window.add(double(nowMs - start))) m_report(*summary);
}

} // namespace tolvane
