/*
 * Holds a cleanup policy, the server's preview of what could be removed and the choices made on
 * that preview, and sends changes to the server. Operations that call the server raise a busy
 * flag, run in a task tied to the store, then keep the answer or an error text and emit changed().
 * New previews enter through takePreview(), which renews the data derived from them. Keeping,
 * deleting and applying read policy and preview again through loadAll() once the server has
 * accepted them. A cancelled task returns without writing further members.
 */
#include "TolvaneKit/stores/settings/CleanupRetentionStore.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/stores/settings/SettingsFailureReport.h"

#include <algorithm>

namespace tolvane {

namespace {

const QByteArray kCleanupEmptyBody = QByteArrayLiteral("{}");

// Tells an answer that arrived but could not be read from other failures; applyCleanup() treats
// the two differently.
bool isDecodingFailure(const std::exception_ptr& error)
{
    return APIError::from(error).kind() == APIError::Case::decoding;
}

} // namespace

CleanupRetentionStore::CleanupRetentionStore(APIClient client, ErrorOutbox* errors, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_errors(errors)
{
}

void CleanupRetentionStore::report(const QString& area, const std::exception_ptr& error)
{
    reportSettingsFailure(m_client, m_errors, area, error);
}

// m_chosenCount is derived from m_report and m_choices, so a change to either has to be followed
// by this call. applyCleanup() writes 0 directly instead, because it empties both.
void CleanupRetentionStore::recountChoices()
{
    m_chosenCount = CleanupPreparation::chosenCount(m_report, m_choices);
}

// The report is stored first because the prepared data and the count are computed from it. The
// generation rises with each replacement, which lets a reader notice that the rows are new.
// m_choices is left alone, so choices outlive a plain reload; loadPreview() clears them itself.
void CleanupRetentionStore::takePreview(CleanupPreview preview)
{
    m_report = std::move(preview);
    m_prepared = CleanupPreparation::prepare(m_report);
    ++m_previewGeneration;
    recountChoices();
}

void CleanupRetentionStore::load()
{
    OwnedTask::start(this, QStringLiteral("cleanup settings load"), [this](CancellationToken token) -> QCoro::Task<void> {
        auto loading = loadAll(token);
        co_await std::move(loading);
    });
}

// Policy and preview share one try block: a failed policy read skips the preview, while a failed
// preview leaves the new policy in place, already announced by the signal between them. m_saving
// is not touched here, so callers that raised it must lower it after the reload.
QCoro::Task<void> CleanupRetentionStore::loadAll(CancellationToken token)
{
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    const APIClient client = m_client;
    try {
        auto reading = client.get<CleanupPolicyEnvelope>(Endpoint::cleanupPolicy(), token);
        CleanupPolicyEnvelope answer = co_await std::move(reading);
        token.throwIfCancelled();
        m_policy = answer.policy;
        // Set after the assignment, which replaces the whole policy including this flag.
        m_policy.loaded = true;
        Q_EMIT changed();
        auto previewing = client.post<CleanupPreview>(Endpoint::cleanupPreview(), kCleanupEmptyBody, token);
        CleanupPreview preview = co_await std::move(previewing);
        token.throwIfCancelled();
        takePreview(std::move(preview));
    } catch (...) {
        if (token.isCancelled()) co_return;
        m_error = QStringLiteral("Session cleanup settings could not load: ") + ErrorUserText::of(std::current_exception());
        report(QStringLiteral("cleanup-retention"), std::current_exception());
    }
    m_loading = false;
    Q_EMIT changed();
}

// Puts into the patch just what the caller names. For example, an empty autoApply, showAutomation
// true and retention false fill showAutomation alone, and the success text is then picked by the
// showAutomation value in the answer. With retention true, both locally edited numbers are sent
// together.
void CleanupRetentionStore::savePolicy(std::optional<bool> autoApply, std::optional<bool> showAutomation, bool retention)
{
    CleanupPolicyPatch patch;
    patch.autoApply = autoApply;
    patch.showAutomation = showAutomation;
    if (retention) {
        patch.retentionDays = m_policy.retentionDays;
        patch.parentGoneHours = m_policy.parentGoneHours;
    }
    // Built before the task starts, so later edits of the numbers do not alter what is sent.
    const QByteArray body = patch.toJsonBytes();
    m_saving = true;
    m_error.reset();
    Q_EMIT changed();
    OwnedTask::start(this, QStringLiteral("cleanup policy save"),
                     [this, body, autoApply, retention](CancellationToken token) -> QCoro::Task<void> {
                         const APIClient client = m_client;
                         try {
                             auto writing = client.put<CleanupPolicyEnvelope>(Endpoint::cleanupPolicy(), body, token);
                             CleanupPolicyEnvelope answer = co_await std::move(writing);
                             token.throwIfCancelled();
                             m_policy = answer.policy;
                             m_policy.loaded = true;
                             // The words follow the policy the server returned, not the one asked for.
                             if (retention) m_status = QStringLiteral("Saved.");
                             else if (!autoApply)
                                 m_status = m_policy.showAutomation ? QStringLiteral("Automation sessions shown.")
                                                                    : QStringLiteral("Automation sessions hidden.");
                             else m_status = m_policy.autoApply ? QStringLiteral("Auto-clean on.") : QStringLiteral("Auto-clean off.");
                         } catch (...) {
                             if (token.isCancelled()) co_return;
                             // m_policy is not changed on this path, so edited retention numbers
                             // survive a failed save and can be sent again.
                             const QString text =
                                 QStringLiteral("Could not save cleanup settings: ") + ErrorUserText::of(std::current_exception());
                             m_error = text;
                             m_status = text;
                             report(QStringLiteral("cleanup-retention-save"), std::current_exception());
                         }
                         m_saving = false;
                         Q_EMIT changed();
                     });
}

// Changes the local copy only; savePolicy() with retention true sends it.
void CleanupRetentionStore::setRetentionDays(qint64 days)
{
    days = std::clamp<qint64>(days, 0, maxStepperValue);
    if (days == m_policy.retentionDays) return;
    m_policy.retentionDays = days;
    Q_EMIT changed();
}

void CleanupRetentionStore::setParentGoneHours(qint64 hours)
{
    // Clamping comes before the comparison, so a step below 0 gives 0 again and, if the value was
    // already 0, no signal follows.
    hours = std::clamp<qint64>(hours, 0, maxStepperValue);
    if (hours == m_policy.parentGoneHours) return;
    m_policy.parentGoneHours = hours;
    Q_EMIT changed();
}

// The body and id are taken from the row up front and captured by value, because the row is only a
// reference and the reload replaces the preview.
void CleanupRetentionStore::keep(const CleanupAgent& row)
{
    const QByteArray body = CleanupIdentityBody::of(row, true).toJsonBytes();
    const QString id = row.id();
    m_saving = true;
    Q_EMIT changed();
    OwnedTask::start(this, QStringLiteral("cleanup keep"), [this, body, id](CancellationToken token) -> QCoro::Task<void> {
        const APIClient client = m_client;
        try {
            auto writing = client.post<CleanupActionResult>(Endpoint::agentsKeep(), body, token);
            // The content of the answer is not used; a call that does not throw counts as success.
            co_await std::move(writing);
            token.throwIfCancelled();
        } catch (...) {
            if (token.isCancelled()) co_return;
            // The failure is shown on its row rather than in m_error, and nothing is reloaded
            // because no success was confirmed.
            m_rowStatuses.insert(id, QStringLiteral("Failed to keep helper: ") + ErrorUserText::of(std::current_exception()));
            report(QStringLiteral("cleanup-keep"), std::current_exception());
            m_saving = false;
            Q_EMIT changed();
            co_return;
        }
        auto reloading = loadAll(token);
        co_await std::move(reloading);
        if (token.isCancelled()) co_return;
        // Written after the reload, so the text appears with the fresh rows. A failed reload does
        // not prevent it: the keep itself succeeded, and loadAll() has left its own text in
        // m_error.
        m_rowStatuses.insert(id, QStringLiteral("Kept."));
        m_saving = false;
        Q_EMIT changed();
    });
}

// Sends nothing. The row is copied and waits until confirmDelete() or cancelDelete() settles the
// question.
void CleanupRetentionStore::askToDelete(const CleanupAgent& row)
{
    m_deleteRow = row;
    Q_EMIT changed();
}

void CleanupRetentionStore::cancelDelete()
{
    if (!m_deleteRow) return;
    m_deleteRow.reset();
    Q_EMIT changed();
}

void CleanupRetentionStore::confirmDelete()
{
    if (!m_deleteRow) return;
    // Copied out first because deleteSaved() resets m_deleteRow.
    CleanupAgent row = *m_deleteRow;
    deleteSaved(std::move(row));
}

void CleanupRetentionStore::deleteSaved(CleanupAgent row)
{
    const QByteArray body = CleanupDeleteBody::of(row).toJsonBytes();
    const QString id = row.id();
    // Cleared before the request starts, so a second confirmDelete() finds no row and sends
    // nothing.
    m_deleteRow.reset();
    m_saving = true;
    Q_EMIT changed();
    OwnedTask::start(this, QStringLiteral("cleanup delete"), [this, body, id](CancellationToken token) -> QCoro::Task<void> {
        const APIClient client = m_client;
        try {
            auto writing = client.post<CleanupDeleteResult>(Endpoint::homeDeleteSaved(), body, token);
            const CleanupDeleteResult answer = co_await std::move(writing);
            token.throwIfCancelled();
            m_rowStatuses.insert(id, CleanupText::deleted(answer.backup));
        } catch (...) {
            if (token.isCancelled()) co_return;
            m_rowStatuses.insert(id, QStringLiteral("Failed to delete helper: ") + ErrorUserText::of(std::current_exception()));
            report(QStringLiteral("cleanup-delete"), std::current_exception());
            m_saving = false;
            Q_EMIT changed();
            co_return;
        }
        // Shows the row's result at once instead of after the two requests of the reload. Row
        // statuses are keyed by id and are not cleared by loadAll(), so the text remains.
        Q_EMIT changed();
        auto reloading = loadAll(token);
        co_await std::move(reloading);
        if (token.isCancelled()) co_return;
        m_saving = false;
        Q_EMIT changed();
    });
}

// Without a text the entry is removed; if there was none, nothing changed and no signal is sent.
void CleanupRetentionStore::setRowStatus(const QString& id, const std::optional<QString>& text)
{
    if (text) m_rowStatuses.insert(id, *text);
    else if (!m_rowStatuses.remove(id)) return;
    Q_EMIT changed();
}

void CleanupRetentionStore::loadPreview()
{
    m_saving = true;
    m_error.reset();
    Q_EMIT changed();
    OwnedTask::start(this, QStringLiteral("cleanup preview"), [this](CancellationToken token) -> QCoro::Task<void> {
        const APIClient client = m_client;
        try {
            auto previewing = client.post<CleanupPreview>(Endpoint::cleanupPreview(), kCleanupEmptyBody, token);
            CleanupPreview preview = co_await std::move(previewing);
            token.throwIfCancelled();
            // Cleared only once the new preview has arrived, so a failed request keeps the old
            // preview with its choices and confirmation. It must also precede takePreview(), whose
            // recount would otherwise include the old choices.
            m_choices.clear();
            m_confirmed = false;
            takePreview(std::move(preview));
            m_status = QStringLiteral("Preview ready. Nothing is deleted until you confirm.");
        } catch (...) {
            if (token.isCancelled()) co_return;
            m_error = QStringLiteral("Preview failed: ") + ErrorUserText::of(std::current_exception());
            report(QStringLiteral("cleanup-preview"), std::current_exception());
        }
        m_saving = false;
        Q_EMIT changed();
    });
}

// A false choice is stored rather than erased, so an id without an entry differs from one set to
// false, and the first false for an id still emits choicesChanged().
void CleanupRetentionStore::setChoice(const QString& id, bool remove)
{
    const auto it = m_choices.constFind(id);
    if (it != m_choices.constEnd() && *it == remove) return;
    m_choices.insert(id, remove);
    const qint64 before = m_chosenCount;
    recountChoices();
    Q_EMIT choicesChanged({id});
    // The row has its own signal above; the general one follows only when the total moved, which
    // spares views a full refresh.
    if (before != m_chosenCount) Q_EMIT changed();
}

// Only adds or overwrites entries for the eligible ids; entries for other ids stay as they were.
void CleanupRetentionStore::selectAllEligible()
{
    for (const QString& id : m_prepared.eligibleIds) m_choices.insert(id, true);
    recountChoices();
    Q_EMIT choicesChanged(m_prepared.eligibleIds);
    Q_EMIT changed();
}

void CleanupRetentionStore::clearChoices()
{
    // The ids are collected before clearing, since the signal must name the rows that lost their
    // choice.
    const QStringList ids = m_choices.keys();
    m_choices.clear();
    recountChoices();
    Q_EMIT choicesChanged(ids);
    Q_EMIT changed();
}

void CleanupRetentionStore::setConfirmed(bool confirmed)
{
    if (confirmed == m_confirmed) return;
    m_confirmed = confirmed;
    Q_EMIT changed();
}

// Needs a preview, because the request pairs its approval digest with the chosen ids. The body is
// fixed before the task starts, so it matches the preview and choices of that moment.
void CleanupRetentionStore::applyCleanup()
{
    if (!m_report) return;
    CleanupApplyBody applying{m_report->approvalDigest, chosenIds()};
    const QByteArray body = applying.toJsonBytes();
    m_saving = true;
    Q_EMIT changed();
    OwnedTask::start(this, QStringLiteral("cleanup apply"), [this, body](CancellationToken token) -> QCoro::Task<void> {
        const APIClient client = m_client;
        try {
            auto writing = client.post<CleanupApplyResult>(Endpoint::orchestrationCleanupApply(), body, token);
            const CleanupApplyResult answer = co_await std::move(writing);
            token.throwIfCancelled();
            m_status = CleanupText::applied(answer.receipt);
            // The applied preview is spent, so the report, choices, confirmation and derived data
            // go together. The generation is raised by hand because takePreview() is not involved
            // in this step.
            m_report.reset();
            m_choices.clear();
            m_confirmed = false;
            m_prepared = CleanupPrepared();
            ++m_previewGeneration;
            m_chosenCount = 0;
            Q_EMIT changed();
        } catch (...) {
            if (token.isCancelled()) co_return;
            const std::exception_ptr failure = std::current_exception();
            m_error = QStringLiteral("Not applied: ") + ErrorUserText::of(failure);
            report(QStringLiteral("cleanup-apply"), failure);
            // Any other failure ends here with the preview and choices kept and no reload.
            if (!isDecodingFailure(failure)) {
                m_saving = false;
                Q_EMIT changed();
                co_return;
            }
            // The server answered success in a shape we cannot read: the
            // deletion may have happened, so the preview it was made from is
            // stale. Read the server's rows again, keeping the failure shown.
            Q_EMIT changed();
        }
        // The success path has reset m_report, so a report still held at this point marks the
        // answer that could not be read.
        const bool undecoded = m_report.has_value();
        // Saved because loadAll() clears m_error as its first act.
        const std::optional<QString> failureText = m_error;
        auto reloading = loadAll(token);
        co_await std::move(reloading);
        if (token.isCancelled()) co_return;
        // The earlier failure comes back only if the reload succeeded; a failure of the reload
        // itself keeps its own text.
        if (undecoded && !m_error) m_error = failureText;
        m_saving = false;
        Q_EMIT changed();
    });
}

} // namespace tolvane
