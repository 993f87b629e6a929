#pragma once
// How files become attachments of one session: every file read becomes an
// upload in the session's attachment workspace (which sends it, retries it
// and stages the server's attachment for the next message); every file that
// cannot be read adds a notice line "Attachment was not added: …" to the
// workspace's failure text, one log line and one "attachment_error" report
// through the application's throttled error outbox (so a thousand
// unreadable files cannot send a thousand posts). Picked files are read off
// the main thread, one after another, through `SessionVideoCompressor::results`:
// a movie over 25 MiB is shrunk like a video picked through Photos (its
// failures reported through the video reporter), anything else is read as
// it is. `loadingChanged` is true from the start of a read until its files
// are handed to staging. A cancelled picker does nothing; staging that goes
// away stops the encode that runs, which leaves no file behind.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/models/attachments/SessionVideoCompression.h"
#include "TolvaneKit/networking/SessionAttachmentUpload.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/attachments/VideoTranscoder.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace tolvane {

class ErrorOutbox;
class FilePicker;
struct SessionVideoCompressorSteps;

class ConversationAttachmentStaging : public QObject {
    Q_OBJECT
public:
    /// One file read: its input, or the text of why it could not be read.
    using Result = std::variant<SessionAttachmentInput, QString>;

    /// `errors` (not owned) may be null: reports are only logged.
    ConversationAttachmentStaging(SessionConversationTarget target, std::optional<APIClient> client,
                                  SessionAttachmentWorkspace* workspace, ErrorOutbox* errors, QObject* parent = nullptr);
    /// Stops the reads that run.
    ~ConversationAttachmentStaging() override;

    SessionAttachmentWorkspace* workspace() const { return m_workspace; }
    bool isLoading() const { return m_loading > 0; }

    /// Stages every success and reports every failure, in order.
    void stage(const QList<Result>& results);
    /// Shows, logs and reports one failure.
    void reportAttachmentError(const QString& description);
    /// Asks the picker for files (several, any kind) and stages what it gives.
    void pickFiles(FilePicker* picker);
    /// Reads files off the main thread, then stages them.
    void readAndStage(const QStringList& paths);

    /// Where failed video shrinking is reported (none: only logged).
    void setVideoReporter(std::function<void(const SessionVideoCompressionFailureReport&)> reporter);
    /// Reads the files (any thread): each an input (a movie over 25 MiB shrunk
    /// with `steps`), or its failure's text.
    static QList<Result> readFiles(const QStringList& paths, const SessionVideoCompressorSteps& steps,
                                   const VideoCancelFlag& cancel = nullptr);
    /// "<workspaceKey>: <notice>".
    static QString reportDetail(const SessionConversationTarget& target, const QString& notice);

Q_SIGNALS:
    void loadingChanged(bool loading);

private:
    SessionConversationTarget m_target;
    std::optional<APIClient> m_client;
    QPointer<SessionAttachmentWorkspace> m_workspace;
    ErrorOutbox* m_errors;
    int m_loading = 0;
    std::function<void(const SessionVideoCompressionFailureReport&)> m_videoReporter;
    /// One flag per read that runs.
    QList<VideoCancelFlag> m_reads;
};

} // namespace tolvane
