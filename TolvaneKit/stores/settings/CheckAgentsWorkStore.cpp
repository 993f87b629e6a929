/*
 * Fills a settings pane's state from several server reads and writes the edited settings back. The
 * public operations each start a task tied to the store, and the coroutines loadAll() and
 * loadCatalogs() do the reading for them. Answers and error texts go into member fields, and
 * changed() follows each stage, so a view can show the early parts while later ones are still
 * being read. A cancelled task leaves without writing another member or emitting a signal.
 */
#include "TolvaneKit/stores/settings/CheckAgentsWorkStore.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/stores/settings/SettingsFailureReport.h"

namespace tolvane {

namespace {

// Raises only the first character, so "judge" becomes "Judge"; an empty role comes back as it is.
QString capitalisedRole(const QString& role)
{
    return role.isEmpty() ? role : role.left(1).toUpper() + role.mid(1);
}

} // namespace

CheckAgentsWorkStore::CheckAgentsWorkStore(APIClient client, ErrorOutbox* errors, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_errors(errors)
{
    // Until the first spend answer replaces m_spend as a whole, its two budgets equal those of the
    // default settings.
    m_spend.monthlyJudgeBudgetUsd = m_settings.monthlyJudgeBudgetUsd;
    m_spend.nightlyBudgetUsd = m_settings.nightlyBudgetUsd;
}

void CheckAgentsWorkStore::setSettings(const VerifySettings& settings)
{
    // An equal value ends here without a signal, so a view that writes back what changed() made it
    // show starts no loop.
    if (settings == m_settings) return;
    m_settings = settings;
    Q_EMIT changed();
}

void CheckAgentsWorkStore::report(const QString& area, const std::exception_ptr& error)
{
    reportSettingsFailure(m_client, m_errors, area, error);
}

void CheckAgentsWorkStore::load()
{
    OwnedTask::start(this, QStringLiteral("check agents' work load"), [this](CancellationToken token) -> QCoro::Task<void> {
        auto loading = loadAll(token);
        co_await std::move(loading);
    });
}

void CheckAgentsWorkStore::refreshModels()
{
    OwnedTask::start(this, QStringLiteral("check agents' work models"), [this](CancellationToken token) -> QCoro::Task<void> {
        auto reading = loadCatalogs(true, token);
        co_await std::move(reading);
    });
}

// Used by load() and again after a successful save(). m_loading falls after the catalogues, or at
// once when the settings read fails, so busy() covers the whole sequence.
QCoro::Task<void> CheckAgentsWorkStore::loadAll(CancellationToken token)
{
    m_loading = true;
    m_loadError.reset();
    Q_EMIT changed();
    const APIClient client = m_client;
    try {
        auto reading = client.get<VerifySettingsEnvelope>(Endpoint::verifySettings(), token);
        VerifySettingsEnvelope answer = co_await std::move(reading);
        token.throwIfCancelled();
        m_settings = std::move(answer.settings);
    } catch (...) {
        // Cancellation also arrives as an exception, so the token is tested before the failure is
        // put into words or reported.
        if (token.isCancelled()) co_return;
        m_loadError = QStringLiteral("Verification settings could not load: ") + ErrorUserText::of(std::current_exception());
        report(QStringLiteral("checks-agents-work"), std::current_exception());
        m_loading = false;
        Q_EMIT changed();
        co_return;
    }
    Q_EMIT changed();
    // From here a failure no longer ends the load. The earlier spend stays beside the error text,
    // which is cleared only by a successful read.
    try {
        auto reading = client.get<VerifySpend>(Endpoint::verifySpend(), token);
        VerifySpend answer = co_await std::move(reading);
        token.throwIfCancelled();
        m_spend = answer;
        m_spendError.reset();
    } catch (...) {
        if (token.isCancelled()) co_return;
        m_spendError = QStringLiteral("Spend could not load: ") + ErrorUserText::of(std::current_exception());
        report(QStringLiteral("checks-agents-work-spend"), std::current_exception());
    }
    Q_EMIT changed();
    try {
        auto reading = client.get<VerifyFullSuiteEnvelope>(Endpoint::verifyFullSuite(), token);
        VerifyFullSuiteEnvelope answer = co_await std::move(reading);
        token.throwIfCancelled();
        m_fullSuite = std::move(answer.report);
        // Cleared before triage is examined, so a report without triage does not keep the class
        // counts and backlog of the one before.
        m_classes.reset();
        m_backlog.clear();
        if (answer.triage) {
            m_classes = answer.triage->classes;
            m_backlog = answer.triage->backlog.value_or(QList<VerifyFailureBacklog>());
        }
        m_fullSuiteError.reset();
    } catch (...) {
        if (token.isCancelled()) co_return;
        m_fullSuiteError =
            QStringLiteral("Nightly full-suite status could not load: ") + ErrorUserText::of(std::current_exception());
        report(QStringLiteral("checks-agents-work-full-suite"), std::current_exception());
    }
    Q_EMIT changed();
    auto catalogs = loadCatalogs(false, token);
    co_await std::move(catalogs);
    // loadCatalogs() returns normally when cancelled, so the token has to be tested again before
    // the members are touched.
    if (token.isCancelled()) co_return;
    m_loading = false;
    Q_EMIT changed();
}

// Reads one role after another. A role that fails keeps its earlier list and does not stop the
// rest; m_catalogStatus is rewritten only after the last role, so the old text stands until then.
QCoro::Task<void> CheckAgentsWorkStore::loadCatalogs(bool refresh, CancellationToken token)
{
    const APIClient client = m_client;
    QStringList failures;
    for (const QString& role : VerifyCatalogs::roles()) {
        try {
            auto reading = client.get<VerifyModelCatalog>(Endpoint::verifyModels(role, refresh), token);
            VerifyModelCatalog answer = co_await std::move(reading);
            token.throwIfCancelled();
            m_catalogs.insert(role, VerifyCatalogs::mergedModels(answer));
        } catch (...) {
            if (token.isCancelled()) co_return;
            failures << capitalisedRole(role) + QStringLiteral(": ") + ErrorUserText::of(std::current_exception());
            report(QStringLiteral("checks-agents-work-models"), std::current_exception());
        }
        Q_EMIT changed();
    }
    if (failures.isEmpty()) m_catalogStatus.reset();
    else m_catalogStatus = failures.join(QStringLiteral(" \u00b7 "));
    Q_EMIT changed();
}

void CheckAgentsWorkStore::save()
{
    OwnedTask::start(this, QStringLiteral("check agents' work save"), [this](CancellationToken token) -> QCoro::Task<void> {
        m_saving = true;
        m_status = QStringLiteral("Saving\u2026");
        m_loadError.reset();
        Q_EMIT changed();
        const APIClient client = m_client;
        // Built before the first suspension, so the request carries the settings as they stood
        // when the save began; the server's answer then replaces the local copy.
        const QByteArray body = m_settings.toJsonBytes();
        try {
            auto writing = client.put<VerifySettingsEnvelope>(Endpoint::verifySettings(), body, token);
            VerifySettingsEnvelope answer = co_await std::move(writing);
            token.throwIfCancelled();
            m_settings = std::move(answer.settings);
            m_status = QStringLiteral("Settings saved successfully.");
        } catch (...) {
            if (token.isCancelled()) co_return;
            const QString text = QStringLiteral("Save failed: ") + ErrorUserText::of(std::current_exception());
            m_status = text;
            // Returning from this branch without a reload is what preserves the edits, since
            // loadAll() would overwrite m_settings.
            m_loadError = text;
            report(QStringLiteral("checks-agents-work-save"), std::current_exception());
            m_saving = false;
            Q_EMIT changed();
            co_return;
        }
        Q_EMIT changed();
        // loadAll() clears m_loadError but leaves m_status alone, so the success text survives the
        // reload even if that reload fails with a text of its own. m_saving stays true until it
        // ends.
        auto reloading = loadAll(token);
        co_await std::move(reloading);
        if (token.isCancelled()) co_return;
        m_saving = false;
        Q_EMIT changed();
    });
}

} // namespace tolvane
