/*
 * Turns local files into uploads of one conversation's workspace, or into failure notices. Paths
 * are read on a thread pool by readFiles, which uses no member, and the results come back on this
 * object's thread, where stage sends each input to the workspace queue and each failure to
 * reportAttachmentError. The main thread and a worker share only the read's cancel flag, an atomic
 * held by shared pointer, so either side may finish first. A counter of running reads drives the
 * loading signal.
 */
#include "TolvaneMac/composer/ConversationAttachmentStaging.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/platform/FilePicker.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/attachments/SessionVideoCompressor.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>

namespace tolvane {

ConversationAttachmentStaging::ConversationAttachmentStaging(SessionConversationTarget target,
                                                             std::optional<APIClient> client,
                                                             SessionAttachmentWorkspace* workspace, ErrorOutbox* errors,
                                                             QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_client(std::move(client))
    , m_workspace(workspace)
    , m_errors(errors)
{
}

QString ConversationAttachmentStaging::reportDetail(const SessionConversationTarget& target, const QString& notice)
{
    return target.workspaceKey() + QStringLiteral(": ") + notice;
}

// Destroying the watchers neither waits for nor stops their workers, so the flags are the only
// word a running read gets. A worker keeps its own reference to its flag and can still test it
// after this object is gone.
ConversationAttachmentStaging::~ConversationAttachmentStaging()
{
    for (const VideoCancelFlag& read : std::as_const(m_reads)) read->store(true);
}

void ConversationAttachmentStaging::setVideoReporter(std::function<void(const SessionVideoCompressionFailureReport&)> reporter)
{
    m_videoReporter = std::move(reporter);
}

// Each entry of the compressor's answer becomes one Result in the same order, so a file that fails
// takes its place in the list as text and does not end the batch.
QList<ConversationAttachmentStaging::Result> ConversationAttachmentStaging::readFiles(const QStringList& paths,
                                                                                    const SessionVideoCompressorSteps& steps,
                                                                                    const VideoCancelFlag& cancel)
{
    QList<Result> out;
    out.reserve(paths.size());
    for (const SessionVideoCompressor::FileResult& result : SessionVideoCompressor::results(paths, steps, cancel)) {
        if (const auto* input = std::get_if<SessionAttachmentInput>(&result)) out.append(*input);
        else out.append(SessionVideoCompressor::errorText(std::get<std::exception_ptr>(result)));
    }
    return out;
}

void ConversationAttachmentStaging::stage(const QList<Result>& results)
{
    for (const Result& result : results) {
        if (const auto* failure = std::get_if<QString>(&result)) {
            reportAttachmentError(*failure);
            continue;
        }
        // The pointer reads null once the workspace is destroyed. Inputs then have nowhere to go,
        // while failures in the same batch are still logged and reported.
        if (!m_workspace) continue;
        // Copies, because the workspace may call the upload after this object is gone.
        const std::optional<APIClient> client = m_client;
        const SessionConversationTarget target = m_target;
        m_workspace->enqueue(std::get<SessionAttachmentInput>(result),
                             [client, target](SessionAttachmentInput input, AttachmentUpload::Progress progress,
                                              CancellationToken token) -> QCoro::Task<SessionAttachment> {
                                 // Thrown inside a coroutine, so it surfaces through the returned
                                 // task as a failed upload and not here at the enqueue call.
                                 if (!client) throw std::runtime_error("No server client.");
                                 QCoro::Task<SessionAttachment> upload =
                                     client->uploadSessionAttachment(target, std::move(input), std::move(progress), token);
                                 SessionAttachment attachment = co_await std::move(upload);
                                 co_return attachment;
                             });
    }
}

void ConversationAttachmentStaging::reportAttachmentError(const QString& description)
{
    const QString notice = QStringLiteral("Attachment was not added: ") + description;
    if (m_workspace) {
        const std::optional<QString> present = m_workspace->error();
        // setError takes the whole text, so the present one is put in front: two failures in a
        // batch leave two lines, the older first.
        m_workspace->setError(present && !present->isEmpty() ? *present + QLatin1Char('\n') + notice : notice);
    }
    Log::failure(QStringLiteral("[Tolvane] ") + notice);
    if (!m_errors) return;
    // The task gets the outbox pointer and a finished string and so reads no member later. The
    // outbox is not tracked and must outlive the report.
    ErrorOutbox* errors = m_errors;
    const QString detail = reportDetail(m_target, notice);
    // Through the one outbox: its throttle (10 a minute) bounds a burst of failures.
    OwnedTask::start(this, QStringLiteral("attachment error report"), [errors, detail](CancellationToken) -> QCoro::Task<void> {
        QCoro::Task<void> report = errors->report(QStringLiteral("attachment_error"), AppLogBuild::current(), detail);
        co_await std::move(report);
    });
}

void ConversationAttachmentStaging::pickFiles(FilePicker* picker)
{
    if (!picker) return;
    const QStringList paths = picker->openFiles(QStringLiteral("Attach files"), QString());
    if (paths.isEmpty()) return; // cancelled: nothing at all
    readAndStage(paths);
}

void ConversationAttachmentStaging::readAndStage(const QStringList& paths)
{
    // Reads may overlap, so only the first start and the last end are signalled. With two at once
    // the count goes 0, 1, 2, 1, 0, with true sent at the first step and false at the last. An
    // empty path list also passes through both.
    if (m_loading++ == 0) Q_EMIT loadingChanged(true);
    const VideoCancelFlag cancel = std::make_shared<std::atomic_bool>(false);
    m_reads.append(cancel);
    auto* watcher = new QFutureWatcher<QList<Result>>(this);
    // Connected before setFuture, so that a read that ends at once cannot finish unheard.
    connect(watcher, &QFutureWatcher<QList<Result>>::finished, this, [this, watcher, cancel] {
        const QList<Result> results = watcher->result();
        watcher->deleteLater();
        m_reads.removeOne(cancel);
        // Staged before the count drops, so isLoading stays true until the files are in the
        // workspace's hands.
        stage(results);
        if (--m_loading == 0) Q_EMIT loadingChanged(false);
    });
    const SessionVideoCompressorSteps steps = SessionVideoCompressorSteps::defaults(m_videoReporter);
    // Captures values and not this, since the worker can outlive the object.
    watcher->setFuture(QtConcurrent::run([paths, steps, cancel] { return readFiles(paths, steps, cancel); }));
}

} // namespace tolvane
