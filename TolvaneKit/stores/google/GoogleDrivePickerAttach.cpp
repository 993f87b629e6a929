// The Drive picker store's selection and its attach run: one attach request
// per chosen file, strictly one after another, in the order chosen.

#include "TolvaneKit/stores/google/GoogleDrivePickerStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QPointer>

namespace tolvane {

QString GoogleDrivePickerStore::attachButtonTitle() const
{
    // The count is left out for an empty selection, so the button never reads "Attach 0".
    return m_selectedIDs.isEmpty() ? QStringLiteral("Attach") : QStringLiteral("Attach ") + QString::number(selectedCount());
}

QList<GoogleDriveFile> GoogleDrivePickerStore::selectedFiles() const
{
    QList<GoogleDriveFile> out;
    // The id list carries the order of choosing and the map carries the records; an id without a
    // record is left out.
    for (const QString& id : m_selectedIDs) {
        const auto it = m_selectedFilesByID.constFind(id);
        if (it != m_selectedFilesByID.constEnd()) out.append(*it);
    }
    return out;
}

void GoogleDrivePickerStore::toggleSelect(const GoogleDriveFile& file)
{
    // Folders cannot be attached, and the selection must not change under a running attach.
    if (file.isFolder || m_attaching) return;
    if (m_selectedFilesByID.contains(file.id)) {
        dropSelected(file.id);
    } else {
        m_selectedIDs.append(file.id);
        m_selectedFilesByID.insert(file.id, file);
    }
    Q_EMIT changed();
}

// Removes the id from both containers, which have to stay in step. It sends no signal: the callers
// emit `changed` themselves.
void GoogleDrivePickerStore::dropSelected(const QString& id)
{
    m_selectedIDs.removeAll(id);
    m_selectedFilesByID.remove(id);
}

void GoogleDrivePickerStore::clearSelection()
{
    if (m_attaching) return;
    resetSelectionState();
}

// Has no check for a running attach, unlike clearSelection, which is why attachSelected looks up
// each id again before and after its request.
void GoogleDrivePickerStore::resetSelectionState()
{
    m_selectedIDs.clear();
    m_selectedFilesByID.clear();
    m_failedFileIDs.clear();
    Q_EMIT changed();
}

void GoogleDrivePickerStore::cancelAttach()
{
    // Only raises a flag. The request under way is not aborted; attachSelected reads the flag once
    // it has answered, and a file that got through still counts as attached.
    if (!m_attaching) return;
    m_attachCancelled = true;
    assign(m_lastAttachWasCancelled, true);
}

bool GoogleDrivePickerStore::handleCancelOrStop()
{
    // True means no attach is running and the caller may go on; false means this call was used up
    // on stopping the run.
    if (!m_attaching) return true;
    cancelAttach();
    return false;
}

QCoro::Task<bool> GoogleDrivePickerStore::performAttach(SessionConversationTarget target, AttachedHandler onAttached,
                                                        CancellationToken token)
{
    QPointer<GoogleDrivePickerStore> self(this);
    const std::optional<QList<SessionAttachment>> created = co_await attachSelected(std::move(target), token);
    if (!self) co_return false;
    // Attachments that were made are handed over even when other files failed. With three files
    // chosen and the second refused, the handler gets two and the result is false.
    if (created && !created->isEmpty() && onAttached) onAttached(*created);
    co_return m_selectedIDs.isEmpty() && !m_lastAttachHadFailures && !m_lastAttachWasCancelled && !m_error;
}

QCoro::Task<std::optional<QList<SessionAttachment>>> GoogleDrivePickerStore::attachSelected(SessionConversationTarget target,
                                                                                           CancellationToken token)
{
    // Refuses a second run as well as an empty one, before any state is touched.
    if (m_selectedIDs.isEmpty() || m_attaching) co_return std::nullopt;
    // A listing still under way is dropped when it answers.
    raiseGeneration();
    // The flags are cleared here because the outdated listing no longer does so: loadFiles leaves
    // them alone when its generation is old.
    assign(m_loading, false);
    assign(m_loadingMore, false);
    assign(m_attaching, true);
    m_attachCancelled = false;
    assign(m_lastAttachHadFailures, false);
    assign(m_lastAttachWasCancelled, false);
    setError(std::nullopt);

    QList<SessionAttachment> created;
    QStringList failures;
    // A copy, since dropSelected shortens the list while the loop runs.
    const QStringList ids = m_selectedIDs;
    const APIClient client = m_client;
    QPointer<GoogleDrivePickerStore> self(this);
    // Reads through `self`, so after a wait it may be called only once `self` has been checked.
    const auto stopAsked = [&] { return token.isCancelled() || self->m_attachCancelled; };

    for (const QString& id : ids) {
        if (stopAsked()) {
            assign(m_lastAttachWasCancelled, true);
            break;
        }
        if (!m_selectedIDs.contains(id)) continue;
        const auto record = m_selectedFilesByID.constFind(id);
        const QString name = record != m_selectedFilesByID.constEnd() ? record->name : id;
        const GoogleDriveAttachRequest body{target.machine, target.cli, target.id, id};

        std::optional<GoogleDriveAttachResponse> answer;
        std::optional<APIError> failure;
        try {
            // One request is awaited before the next begins, which keeps the attachments in the
            // order chosen.
            answer = co_await client.post<GoogleDriveAttachResponse>(Endpoint::googleDriveAttach(), body.toBytes(), token);
        } catch (...) {
            failure = APIError::from(std::current_exception());
        }
        if (!self) co_return std::nullopt;
        if (!m_selectedIDs.contains(id)) continue;

        // An ok answer without an attachment is treated as a failure.
        if (answer && answer->ok && answer->attachment) {
            created.append(*answer->attachment);
            dropSelected(id);
            m_failedFileIDs.remove(id);
            Q_EMIT changed();
            // A stop asked for during the request keeps this finished file but ends the run, so
            // performAttach reports false even if it was the last one.
            if (stopAsked()) {
                assign(m_lastAttachWasCancelled, true);
                break;
            }
            continue;
        }
        // The interrupted file stays chosen and is not marked as failed.
        if (stopAsked() || (failure && failure->kind() == APIError::Case::cancelled)) {
            assign(m_lastAttachWasCancelled, true);
            break;
        }

        QString text;
        bool auth = false;
        if (answer) {
            auth = answer->error && isExplicitDriveAuthFailure(*answer->error);
            text = plainDriveAttachErrorMessage(name, answer->error, std::nullopt, auth);
        } else if (failure->kind() == APIError::Case::httpStatus) {
            // Judged on the raw body, because the extracted detail may have lost the words that
            // show a lost sign-in.
            auth = isExplicitDriveAuthFailure(failure->detail());
            text = plainDriveAttachErrorMessage(name, failure->detail(), failure->status(), auth);
            Log::failure(QStringLiteral("google drive attach HTTP %1: %2").arg(QString::number(failure->status()), text));
        } else {
            const QString description = failure->errorDescription();
            auth = isExplicitDriveAuthFailure(description);
            text = plainDriveAttachErrorMessage(name, description, std::nullopt, auth);
            Log::failure(QStringLiteral("google drive attach failed: ") + text);
        }
        // The file also stays in the selection, so the next attach tries it again.
        m_failedFileIDs.insert(id);
        failures.append(text);
        Q_EMIT changed();
        report(text);
        if (auth) {
            // The files not tried yet stay chosen, unmarked.
            markDisconnectedFromAuthFailure();
            break;
        }
    }

    // Set after the loop, so that one message holds the sentences of all failed files, joined by
    // spaces.
    if (!failures.isEmpty()) {
        assign(m_lastAttachHadFailures, true);
        setError(failures.join(QLatin1Char(' ')));
    }
    assign(m_attaching, false);
    // No value also covers a run in which no file got through; the reasons are then in the error
    // and the flags.
    if (created.isEmpty()) co_return std::nullopt;
    co_return created;
}

} // namespace tolvane
