/*
 * Keeps a local copy of the helper model state in step with the server. Each change sends one PUT
 * and hands the answer to apply(), so the rows, the add choices and the hidden models change
 * together. A toggle, an addition and a removal leave the rows alone until the answer arrives,
 * while a reorder changes them first and keeps a copy to go back to. Failures are handled inside
 * the catch blocks, since report() is a plain call that needs no waiting. A task that finds its
 * token cancelled leaves at once without touching the store.
 */
#include "TolvaneKit/stores/settings/HelperModelsStore.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/helpermodels/HelperModelBodies.h"
#include "TolvaneKit/models/helpermodels/HelperModelOrderLogic.h"
#include "TolvaneKit/models/helpermodels/HelperModelRules.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/stores/settings/SettingsFailureReport.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

namespace tolvane {

namespace {

const QString helperModelsArea = QStringLiteral("helper-models");

// Records one drag on the list with its outcome. Without a recorder nothing happens, and without a
// count the event carries no detail.
void recordHelperReorder(InteractionRecorder* recorder, InteractionOutcome outcome, std::optional<qint64> count)
{
    if (!recorder) return;
    InteractionEvent::Target target;
    target.action = QStringLiteral("helper-model-reorder");
    target.label = QStringLiteral("helper-model-reorder");
    target.role = QStringLiteral("list");
    std::optional<InteractionDetail> detail;
    // The count is the number of entries sent in the new order, so a saved order of three rows
    // records count 3. A failed reorder passes none.
    if (count) detail = InteractionDetail{{QStringLiteral("count"), InteractionDetailValue::integer(*count)}};
    recorder->record(InteractionKind::drag, target, std::nullopt, outcome, std::nullopt, detail);
}

} // namespace

HelperModelsStore::HelperModelsStore(APIClient client, ErrorOutbox* errors, InteractionRecorder* recorder, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_errors(errors)
    , m_recorder(recorder)
{
}

QList<HelperModelRow> HelperModelsStore::flashRows() const
{
    // Computed from the current rows on each call, so the result follows a reorder or a new answer
    // without a second list to keep in step.
    return HelperModelRules::sortedFlashRows(m_rows);
}

// Replaces the three parts of the state together. It neither sends changed() nor sets a status;
// the callers do both once their own flags and texts are ready.
void HelperModelsStore::apply(const HelperModelsResponse& answer)
{
    m_rows = answer.models;
    m_addChoices = answer.addChoices;
    m_hidden = answer.unavailable;
}

void HelperModelsStore::report(const std::exception_ptr& error)
{
    reportSettingsFailure(m_client, m_errors, helperModelsArea, error);
}

void HelperModelsStore::load()
{
    OwnedTask::start(this, QStringLiteral("helper models load"), [this](CancellationToken token) -> QCoro::Task<void> {
        auto loading = loadNow(token);
        co_await std::move(loading);
    });
}

QCoro::Task<void> HelperModelsStore::loadNow(CancellationToken token)
{
    // The number ties the answer to this load. With loads 1 and 2 running, the counter stands at
    // 2, so load 1 finds a mismatch and leaves without changing the state.
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    const APIClient client = m_client;
    try {
        auto reading = client.get<HelperModelsResponse>(Endpoint::orchestrationModels(), token);
        HelperModelsResponse answer = co_await std::move(reading);
        token.throwIfCancelled();
        if (generation != m_loadGeneration) co_return; // a newer load answers for it
        apply(answer);
        // A successful load clears the outcome of the last change, while a failed one leaves that
        // text in place beside the load error.
        m_status.reset();
        m_statusIsError = false;
    } catch (...) {
        if (token.isCancelled()) co_return;
        // An overtaken load that fails is neither shown nor reported. The loading flag stays set
        // for the newer load to clear.
        if (generation != m_loadGeneration) co_return;
        // The exception is read inside the handler because std::current_exception() gives null
        // once the handler has ended.
        m_error = QStringLiteral("Could not load models: ") + ErrorUserText::of(std::current_exception());
        report(std::current_exception());
    }
    m_loading = false;
    Q_EMIT changed();
}

void HelperModelsStore::setEnabled(const HelperModelRow& row, bool enabled)
{
    // The body and the label are copied before the task starts. The row may refer into the store's
    // own list, which apply() replaces.
    const HelperModelToggleBody body{row.cli, row.id, enabled};
    const QString label = row.label;
    OwnedTask::start(this, QStringLiteral("helper model toggle"), [this, body, label](CancellationToken token) -> QCoro::Task<void> {
        m_saving = true;
        m_statusIsError = false;
        Q_EMIT changed();
        const APIClient client = m_client;
        try {
            auto writing = client.put<HelperModelsResponse>(Endpoint::orchestrationModels(), body.toJsonBytes(), token);
            HelperModelsResponse answer = co_await std::move(writing);
            token.throwIfCancelled();
            apply(answer);
            // The text follows the requested state, not the answer: turning on a model labelled
            // "Flash" gives "Flash on."
            m_status = label + (body.enabled ? QStringLiteral(" on.") : QStringLiteral(" off."));
        } catch (...) {
            if (token.isCancelled()) co_return;
            // The rows have not been touched at this point, so the switch still shows the last
            // state the server gave.
            m_status = QStringLiteral("Could not save ") + label + QStringLiteral(": ") + ErrorUserText::of(std::current_exception());
            m_statusIsError = true;
            report(std::current_exception());
        }
        m_saving = false;
        Q_EMIT changed();
    });
}

void HelperModelsStore::add(const QString& cli, const QString& id, const std::optional<QString>& label)
{
    const HelperModelAddBody body{cli, id, label};
    OwnedTask::start(this, QStringLiteral("helper model add"), [this, body](CancellationToken token) -> QCoro::Task<void> {
        // Two flags are set: the general one for a change in progress and one that tells an
        // addition apart from the other changes.
        m_saving = true;
        m_adding = true;
        Q_EMIT changed();
        const APIClient client = m_client;
        // Stays empty on success. The failure text leaves through addFinished() and not through
        // the status line, which keeps its earlier content.
        std::optional<QString> failure;
        try {
            auto writing = client.put<HelperModelsResponse>(Endpoint::orchestrationModels(), body.toJsonBytes(), token);
            HelperModelsResponse answer = co_await std::move(writing);
            token.throwIfCancelled();
            apply(answer);
            // The label is optional, so the id stands in for it: id "m1" without a label gives
            // "Added m1."
            m_status = QStringLiteral("Added ") + body.label.value_or(body.id) + QLatin1Char('.');
            m_statusIsError = false;
        } catch (...) {
            if (token.isCancelled()) co_return;
            report(std::current_exception());
            failure = HelperModelRules::addError(std::current_exception());
        }
        m_saving = false;
        m_adding = false;
        // Sent before addFinished(), so the flags are already down and the rows current when the
        // listener learns the result.
        Q_EMIT changed();
        Q_EMIT addFinished(failure);
    });
}

void HelperModelsStore::remove(const HelperModelRow& row)
{
    const HelperModelRemoveBody body{row.cli, row.id};
    const QString label = row.label;
    OwnedTask::start(this, QStringLiteral("helper model remove"), [this, body, label](CancellationToken token) -> QCoro::Task<void> {
        m_saving = true;
        m_statusIsError = false;
        Q_EMIT changed();
        const APIClient client = m_client;
        try {
            auto writing = client.put<HelperModelsResponse>(Endpoint::orchestrationModels(), body.toJsonBytes(), token);
            HelperModelsResponse answer = co_await std::move(writing);
            token.throwIfCancelled();
            apply(answer);
            // Uses the label copied earlier, because the answer just applied may no longer contain
            // the row.
            m_status = QStringLiteral("Removed ") + label + QLatin1Char('.');
        } catch (...) {
            if (token.isCancelled()) co_return;
            m_status = QStringLiteral("Could not remove ") + label + QStringLiteral(": ") + ErrorUserText::of(std::current_exception());
            m_statusIsError = true;
            report(std::current_exception());
        }
        m_saving = false;
        Q_EMIT changed();
    });
}

// The first half runs at once in the caller, so the new order is visible before the request
// begins. The task then either confirms it or undoes it.
void HelperModelsStore::reorder(const QList<HelperModelRow>& flashRows)
{
    // This copy must be taken before the rows are reordered below, since it is what a failure
    // restores. QList shares its data until one side changes, so the copy is cheap.
    const QList<HelperModelRow> before = m_rows;
    // The request is built from the rows as they were, so it has to come before the line that
    // replaces them.
    const HelperModelReorderBody body = HelperModelOrderLogic::buildReorderBody(flashRows, m_rows);
    m_rows = HelperModelOrderLogic::applyOptimisticOrder(flashRows, m_rows);
    m_saving = true;
    m_status = QStringLiteral("Saving order\u2026");
    m_statusIsError = false;
    Q_EMIT changed();
    OwnedTask::start(this, QStringLiteral("helper model reorder"), [this, before, body](CancellationToken token) -> QCoro::Task<void> {
        const APIClient client = m_client;
        try {
            auto writing = client.put<HelperModelsResponse>(Endpoint::orchestrationModels(), body.toJsonBytes(), token);
            HelperModelsResponse answer = co_await std::move(writing);
            token.throwIfCancelled();
            // The server's answer takes the place of the order shown early, including anything the
            // server arranged differently.
            apply(answer);
            m_status = QStringLiteral("Order saved.");
            recordHelperReorder(m_recorder, InteractionOutcome::responded, qint64(body.order.size()));
        } catch (...) {
            if (token.isCancelled()) co_return;
            // Puts back the full list, not just the moved rows. If A, B was dragged to B, A, a
            // refusal shows A, B again.
            m_rows = before;
            m_status = HelperModelRules::reorderError(std::current_exception());
            m_statusIsError = true;
            report(std::current_exception());
            recordHelperReorder(m_recorder, InteractionOutcome::error, std::nullopt);
        }
        m_saving = false;
        Q_EMIT changed();
    });
}

} // namespace tolvane
