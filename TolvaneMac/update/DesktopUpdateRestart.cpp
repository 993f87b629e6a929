// The update store's restart: the helper in apply mode, the quit request,
// the 15-second watch and the helper's end while the app still runs. The
// prepared artifact's SHA-256 is checked again first, so a file changed
// after it verified never reaches the helper.
#include "TolvaneMac/update/DesktopUpdateStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/update/DesktopArtifactDigest.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QProcess>

#include <qcoro/qcorofuture.h>

namespace tolvane {

// Checks the prepared artifact again, starts the helper with this process's id and asks the app to
// quit. Then the destructor lets the running helper go, finishRestart() handles a helper that
// ended too early, or watchRestart() gives up on the quit.
QCoro::Task<void> DesktopUpdateStore::restartNow()
{
    // Applying is also set while an update downloads, so a restart cannot begin in the middle of
    // one.
    if (m_applying) co_return;
    QPointer<DesktopUpdateStore> self(this);
    ++m_restartCount;
    // Drops the prepared pair before failing, so that "Try again" runs a new check instead of
    // another restart. The lambda is kept in a local because its coroutine reads the capture from
    // the lambda object, which has to outlive it.
    const auto notReady = [self]() -> QCoro::Task<void> {
        if (!self) co_return;
        self->m_readyRelease.reset();
        self->m_readyArtifact.reset();
        Q_EMIT self->changed();
        auto failing = self->fail(QStringLiteral("The update is not ready to install. Tap Check for Updates, then Restart."),
                                  QStringLiteral("restart_not_ready"));
        co_await std::move(failing);
    };
    if (!m_readyRelease || !m_readyArtifact || !m_readyRelease->sha256 || !m_readyRelease->bundleId
        || !m_readyRelease->teamId) {
        auto failing = notReady();
        co_await std::move(failing);
        co_return;
    }
    // Copies, so the artifact that was hashed is the one handed to the helper, whatever the
    // members hold after the await.
    const DesktopRelease release = *m_readyRelease;
    const QString artifact = *m_readyArtifact;
    // Hold the flag while the digest is computed, so no second restart or
    // check starts meanwhile.
    set(m_applying, true);
    const QString expected = *release.sha256;
    auto hashing = QtConcurrent::run([artifact, expected] { return DesktopArtifactDigest::matches(artifact, expected); });
    const bool intact = co_await std::move(hashing);
    if (!self) co_return;
    set(m_applying, false);
    // The applying flag is already down here, so the failed card's button can be used at once.
    if (!intact) {
        Log::failure(QStringLiteral("desktop update: the prepared artifact changed or is gone: ") + artifact);
        auto failing = notReady();
        co_await std::move(failing);
        co_return;
    }
    const QString script = helperScript();
    if (script.isEmpty()) {
        auto failing = fail(QStringLiteral("This installed Tolvane Desktop cannot find its update helper. Reinstall once manually."),
                            QStringLiteral("helper_missing"));
        co_await std::move(failing);
        co_return;
    }
    set(m_applying, true);
    set(m_restarting, true);
    // Left set by an earlier attempt, this would make finishRestart() ignore the end of the new
    // helper.
    m_restartAbandoned = false;
    // A Later still in force would hide the failed card if this restart goes wrong.
    if (m_laterUntil) {
        m_laterUntil.reset();
        Q_EMIT changed();
    }
    setError(std::nullopt);

    auto* process = new QProcess(this);
    // The helper writes straight to the app's own output, so it does not depend on a pipe to a
    // process that is about to end.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    QPointer<QProcess> watched(process);
    m_applyProcess = process;
    // Connected before the start, so that a helper that ends at once is still noticed.
    connect(process, &QProcess::finished, this, [self, process](int code, QProcess::ExitStatus exit) {
        process->deleteLater();
        // A helper given up on (the watch ran out) may end after "Try again"
        // started the next one: only the current helper's end counts.
        if (self && self->m_applyProcess.data() == process)
            self->finishRestart(exit != QProcess::NormalExit || code != 0);
    });
    // The last argument picks the mode: a process id here, "--verify" during preparation.
    process->start(QStringLiteral("/bin/bash"),
                   helperArguments(script, artifact, release, QString::number(m_services.processId)));
    // Blocks the main thread, for five seconds at most.
    if (!process->waitForStarted(5000)) {
        const QString why = process->errorString();
        // With the handler cut off, finishRestart() cannot add a second report, and the object has
        // to be deleted here.
        process->disconnect(this);
        process->deleteLater();
        set(m_applying, false);
        set(m_restarting, false);
        auto failing = fail(QStringLiteral("Could not restart for the desktop update — ") + why, QStringLiteral("restart_failed"));
        co_await std::move(failing);
        co_return;
    }
    // Runs as its own task so the quit does not wait for the report.
    OwnedTask::start(this, QStringLiteral("update restart audit"), [self](CancellationToken) -> QCoro::Task<void> {
        if (!self) co_return;
        auto auditing = self->audit(QStringLiteral("restart_requested"));
        co_await std::move(auditing);
    });
    m_services.requestQuit();
    // requestQuit() can return with the app still running, as when a modal window refuses it, so
    // the watch starts whatever came of it.
    if (self) watchRestart(watched);
}

void DesktopUpdateStore::watchRestart(QPointer<QProcess> process)
{
    Clock* clock = m_clock;
    QPointer<DesktopUpdateStore> self(this);
    OwnedTask::start(this, QStringLiteral("update restart watch"), [clock, self, process](CancellationToken token) -> QCoro::Task<void> {
        try {
            auto sleeping = clock->sleepFor(kRestartWatchMs, token);
            co_await std::move(sleeping);
        } catch (const CancelledError&) {
            // A cancelled sleep counts as elapsed.
        }
        // finishRestart() clears the flag when the helper ended first; nothing is left to report
        // then.
        if (!self || !self->m_restarting) co_return;
        // Set before terminate(), so that the end it causes does not replace the message below.
        self->m_restartAbandoned = true;
        if (process && process->state() != QProcess::NotRunning) process->terminate();
        self->set(self->m_applying, false);
        // bannerState() puts restarting before an error, so this flag must drop for the failed
        // card to appear.
        self->set(self->m_restarting, false);
        self->setError(QStringLiteral("Tolvane did not close, so the update was not installed. Close any open window or "
                                      "sheet, then tap Try again."));
        self->setStatus(QStringLiteral("Desktop update needs attention."));
        Log::failure(*self->m_error);
        auto auditing = self->audit(QStringLiteral("restart_did_not_quit"));
        co_await std::move(auditing);
    });
}

void DesktopUpdateStore::finishRestart(bool failed)
{
    // The watch has already reported this restart; the flag is used up and the helper's late end
    // is ignored.
    if (m_restartAbandoned) {
        m_restartAbandoned = false;
        return;
    }
    set(m_applying, false);
    set(m_restarting, false);
    if (!failed) return;
    setError(QStringLiteral("Restart was cancelled or the update could not be applied. Your running app was left open; try "
                            "Restart again."));
    setStatus(QStringLiteral("Desktop update needs attention."));
    Log::failure(*m_error);
    QPointer<DesktopUpdateStore> self(this);
    // A plain function called from a signal cannot await, so the report gets its own task.
    OwnedTask::start(this, QStringLiteral("update apply audit"), [self](CancellationToken) -> QCoro::Task<void> {
        if (!self) co_return;
        auto auditing = self->audit(QStringLiteral("apply_failed"));
        co_await std::move(auditing);
    });
}

} // namespace tolvane
