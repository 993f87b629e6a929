#pragma once
// One attachment transfer: runs the caller's upload operation in a cancellable
// main-thread task, publishes progress and state, retries transient failures
// (HTTP 408, 429, 502-504, transport, server restarting) up to 3 times after
// 400, 800 and 1600 ms, and calls its finish callback once a run ends with a
// result. A cancelled run reports nothing. Main thread only; owned through
// shared_ptr (the running task keeps it alive).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/attachments/SessionAttachment.h"
#include "TolvaneKit/models/chat/SessionMessageAttachment.h"
#include "TolvaneKit/networking/SessionAttachmentUpload.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class Clock;

class AttachmentUpload : public QObject, public std::enable_shared_from_this<AttachmentUpload> {
    Q_OBJECT
public:
    using Progress = std::function<void(double)>;
    /// Runs on the main thread; `progress` may be called from any thread.
    using Uploader =
        std::function<QCoro::Task<SessionAttachment>(SessionAttachmentInput input, Progress progress, CancellationToken token)>;
    using Finish = std::function<void(AttachmentUpload&)>;

    struct State {
        enum class Kind { uploading, uploaded, failed };
        Kind kind = Kind::uploading;
        std::optional<SessionAttachment> attachment; // uploaded
        QString message;                             // failed
        bool operator==(const State&) const = default;
    };

    static constexpr int automaticRetries = 3;

    static std::shared_ptr<AttachmentUpload> create(SessionAttachmentInput input, Uploader uploader,
                                                    Clock* clock = nullptr);

    const QString& id() const { return m_id; }
    const SessionAttachmentInput& input() const { return m_input; }
    const QString& displayName() const { return m_displayName; }
    const std::optional<QByteArray>& previewData() const { return m_previewData; }
    bool isImage() const { return m_isImage; }
    double progress() const { return m_progress; }
    const State& state() const { return m_state; }
    bool isUploading() const { return m_state.kind == State::Kind::uploading; }
    bool isFailed() const { return m_state.kind == State::Kind::failed; }
    bool hasTask() const { return m_task != nullptr; }
    std::optional<QString> failure() const;
    const std::optional<SessionAttachment>& uploaded() const { return m_state.attachment; }
    SessionMessageAttachment messageAttachment() const;

    /// 400 ms × 2^(n−1); below 1 gives 400 ms.
    static qint64 defaultRetryDelay(int retry);
    void setRetryDelay(std::function<qint64(int)> delay) { m_retryDelay = std::move(delay); }

    /// Starts a run when idle and uploading (the callback is dropped otherwise).
    void start(Finish onFinish);
    /// Cancels the running task and drops the finish callback.
    void cancel();
    /// Only when failed: back to uploading at 0, clears the centre's marks, runs.
    void retry(Finish onFinish);

    /// Whether a file name or MIME type is an image.
    static bool isImageInput(const SessionAttachmentInput& input);

Q_SIGNALS:
    void progressChanged();
    void stateChanged();

private:
    AttachmentUpload(SessionAttachmentInput input, Uploader uploader, Clock* clock);
    void run();
    static QCoro::Task<void> runTask(std::shared_ptr<AttachmentUpload> self, CancellationToken token);
    Progress progressCallback();
    void applyProgress(double value);

    QString m_id;
    SessionAttachmentInput m_input;
    QString m_displayName;
    std::optional<QByteArray> m_previewData;
    bool m_isImage = false;
    double m_progress = 0;
    State m_state;
    Uploader m_uploader;
    Clock* m_clock;
    std::unique_ptr<CancellationToken> m_task;
    Finish m_onFinish;
    std::function<qint64(int)> m_retryDelay = &AttachmentUpload::defaultRetryDelay;
};

} // namespace tolvane
