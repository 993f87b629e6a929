#pragma once
// How files become attachments of one session: every file read becomes an
// upload in the session's attachment workspace (which sends it, retries it
// and stages the server's attachment for the next message); every file that
// cannot be read adds a notice line "Attachment was not added: …" to the
// workspace's failure text, one log line and one "attachment_error" report
// through the application's throttled error outbox (so a thousand
// unreadable files cannot send a thousand posts). Picked files are read off
// the main thread; `loadingChanged` is true from the start of a read until
// its files are handed to staging. A cancelled picker does nothing.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/SessionAttachmentUpload.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace tolvane {

class ErrorOutbox;
class FilePicker;
class SessionAttachmentWorkspace;

class ConversationAttachmentStaging : public QObject {
    Q_OBJECT
public:
    /// One file read: its input, or the text of why it could not be read.
    using Result = std::variant<SessionAttachmentInput, QString>;

    /// `errors` (not owned) may be null: reports are only logged.
    ConversationAttachmentStaging(SessionConversationTarget target, std::optional<APIClient> client,
                                  SessionAttachmentWorkspace* workspace, ErrorOutbox* errors, QObject* parent = nullptr);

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

    /// Reads one file (any thread): 25 MiB at most, never empty.
    static Result readFile(const QString& path);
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
};

} // namespace tolvane
