/*
 * Drives a single upload through its states. start() and retry() both lead to run(), which creates
 * a fresh token and enters the runTask() loop; that loop leaves through success, final failure or
 * cancellation. Progress comes back by a queued call on the application's thread and is mirrored
 * to the shared progress centre. m_task is set exactly while a run is in flight, and the state
 * alone decides whether start() or retry() applies.
 */
#include "TolvaneKit/stores/attachments/AttachmentUpload.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/SessionAttachmentLimits.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/stores/attachments/AttachmentProgressCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {
// Lower case and without the dot, to match the lowered suffix they are compared with.
const QStringList kImageExtensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("heic"),
                                   QStringLiteral("heif")};
} // namespace

// The MIME type decides first, and the extension is asked only when it does not say image:
// "application/octet-stream" with the name "photo.HEIC" still counts. Without a name the suffix is
// empty and matches nothing.
bool AttachmentUpload::isImageInput(const SessionAttachmentInput& input)
{
    if (input.mime.toLower().startsWith(QStringLiteral("image/"))) return true;
    return kImageExtensions.contains(QFileInfo(input.name.value_or(QString())).suffix().toLower());
}

AttachmentUpload::AttachmentUpload(SessionAttachmentInput input, Uploader uploader, Clock* clock)
    : m_id(QStringLiteral("upload-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower()),
      m_input(std::move(input)), m_uploader(std::move(uploader)), m_clock(clock ? clock : Clock::system())
{
    m_displayName = m_input.name.value_or(QStringLiteral("Attachment"));
    m_isImage = isImageInput(m_input);
    if (m_isImage) m_previewData = m_input.data;
}

// The constructor is private, which rules out std::make_shared. Objects must be born in a
// shared_ptr because run() calls shared_from_this().
std::shared_ptr<AttachmentUpload> AttachmentUpload::create(SessionAttachmentInput input, Uploader uploader, Clock* clock)
{
    return std::shared_ptr<AttachmentUpload>(new AttachmentUpload(std::move(input), std::move(uploader), clock));
}

std::optional<QString> AttachmentUpload::failure() const
{
    if (m_state.kind == State::Kind::failed) return m_state.message;
    return std::nullopt;
}

// Describes the upload under its local id, which serves both as attachment id and as key for the
// local preview.
SessionMessageAttachment AttachmentUpload::messageAttachment() const
{
    SessionMessageAttachment a;
    a.attachmentId = m_id;
    a.name = m_displayName;
    a.mime = m_input.mime;
    a.size = m_input.data.size();
    a.localPreviewID = m_id;
    return a;
}

qint64 AttachmentUpload::defaultRetryDelay(int retry)
{
    if (retry < 1) return 400;
    // Retries 1, 2 and 3 give 400, 800 and 1600 ms. The shift stops at 20, so the result never
    // exceeds 419430400 ms and cannot overflow.
    return 400LL << std::min(retry - 1, 20);
}

void AttachmentUpload::start(Finish onFinish)
{
    if (m_task || m_state.kind != State::Kind::uploading) return;
    m_onFinish = std::move(onFinish);
    run();
}

// The state stays as it was, so an upload cancelled while uploading can be started again with
// start().
void AttachmentUpload::cancel()
{
    if (m_task) {
        const CancellationToken token = *m_task;
        // The slot is emptied before the token is cancelled, so code that reacts to the
        // cancellation already sees no task.
        m_task.reset();
        token.cancel();
    }
    m_onFinish = nullptr;
}

void AttachmentUpload::retry(Finish onFinish)
{
    if (m_state.kind != State::Kind::failed) return;
    m_progress = 0;
    m_state = State{};
    // Removes the entry instead of reporting 0, because the centre's update() would keep the
    // higher value of the failed run.
    AttachmentProgressCenter::shared().clear(m_id);
    Q_EMIT progressChanged();
    Q_EMIT stateChanged();
    m_onFinish = std::move(onFinish);
    run();
}

void AttachmentUpload::run()
{
    CancellationToken token;
    // Stored before the task starts: a QCoro task runs at once up to its first suspension, and a
    // run that finishes there resets m_task itself. The copy shares its cancellation with the
    // token given to the run.
    m_task = std::make_unique<CancellationToken>(token);
    runTask(shared_from_this(), token);
}

AttachmentUpload::Progress AttachmentUpload::progressCallback()
{
    // Weak, so an uploader that holds on to the callback does not keep the upload alive. The
    // pointer is locked only when the queued call runs.
    std::weak_ptr<AttachmentUpload> weak = weak_from_this();
    return [weak](double value) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [weak, value] {
                if (auto self = weak.lock()) self->applyProgress(value);
            },
            Qt::QueuedConnection);
    };
}

void AttachmentUpload::applyProgress(double value)
{
    // Reports are queued and may arrive after the run has ended; they must not alter a finished
    // upload.
    if (m_state.kind != State::Kind::uploading || !std::isfinite(value)) return;
    const double p = std::min(std::max(value, m_progress), 1.0);
    if (p == m_progress) return;
    m_progress = p;
    AttachmentProgressCenter::shared().update(m_id, p);
    Q_EMIT progressChanged();
}

QCoro::Task<void> AttachmentUpload::runTask(std::shared_ptr<AttachmentUpload> self, CancellationToken token)
{
    int retries = 0;
    for (;;) {
        std::optional<SessionAttachment> landed;
        std::exception_ptr failure;
        try {
            QCoro::Task<SessionAttachment> call = self->m_uploader(self->m_input, self->progressCallback(), token);
            SessionAttachment result = co_await std::move(call);
            landed = std::move(result);
        } catch (...) {
            failure = std::current_exception();
        }
        // Checked before the outcome is looked at, so even an upload that landed is not reported
        // after cancel(). m_task is left alone, since it may already belong to a newer run.
        if (token.isCancelled()) co_return;
        if (landed) {
            self->m_progress = 1;
            self->m_state = State{State::Kind::uploaded, landed, {}};
            AttachmentProgressCenter::shared().update(self->m_id, 1);
            // Cleared before the signals and the callback, so that they find hasTask() false.
            self->m_task.reset();
            Q_EMIT self->progressChanged();
            Q_EMIT self->stateChanged();
            if (self->m_onFinish) {
                // Called through a copy, because the callback may call cancel() or retry(), which
                // replace m_onFinish while it is still executing.
                const Finish finish = self->m_onFinish;
                finish(*self);
            }
            co_return;
        }
        // Only an APIError can ask for another attempt; the other kinds of failure end the run at
        // once.
        bool retryable = false;
        QString text;
        try {
            std::rethrow_exception(failure);
        } catch (const APIError& e) {
            retryable = e.isRetryable();
            text = e.errorDescription();
        } catch (const SessionAttachmentTooBigError& e) {
            text = e.errorDescription();
        } catch (const SessionAttachmentInputError& e) {
            text = e.errorDescription();
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        } catch (...) {
            text = QStringLiteral("Unknown error");
        }
        // retries is 0, 1 and 2 when this passes, which makes at most four attempts in a run. The
        // state remains uploading during the waits.
        if (retryable && retries < automaticRetries) {
            self->m_progress = 0;
            AttachmentProgressCenter::shared().update(self->m_id, 0);
            Q_EMIT self->progressChanged();
            try {
                co_await self->m_clock->sleepFor(self->m_retryDelay(retries + 1), token);
            } catch (const CancelledError&) {
                co_return;
            }
            if (token.isCancelled()) co_return;
            ++retries;
            continue;
        }
        self->m_state = State{State::Kind::failed, std::nullopt, text};
        AttachmentProgressCenter::shared().fail(self->m_id);
        self->m_task.reset();
        Q_EMIT self->stateChanged();
        if (self->m_onFinish) {
            const Finish finish = self->m_onFinish;
            finish(*self);
        }
        co_return;
    }
}

} // namespace tolvane
