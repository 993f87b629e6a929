/*
 * Loads and saves the CLIs' argument settings, reads the update schedule and starts an update run,
 * announcing each step through signals. The store's methods only hand over to static coroutines,
 * which hold a guarded pointer and test it after their waits. Load, save and run each raise their
 * own busy flag, clear their old outcome, send the request, store the result or error and drop the
 * flag at the end. A successful save continues with a load, and both load and run finish by
 * reading the schedule.
 */
#include "TolvaneKit/stores/cliupdates/CLIStartupArgsStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/models/cli/CliSettingsBody.h"
#include "TolvaneKit/models/cli/CliSettingsResponse.h"
#include "TolvaneKit/models/cli/UpdateScheduleRunNowResponse.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/sessionlifecycle/LaunchService.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/cliupdates/CLIStartupArgsRules.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {

QString startupArgsUserText(const std::exception_ptr& failure)
{
    return APIError::from(failure).errorDescription();
}

// Works on a copy: the store's own values keep what was typed, so a failed save changes nothing in
// the fields, and the load after a successful one replaces them.
QMap<QString, QString> startupArgsTrimmed(const QMap<QString, QString>& values)
{
    QMap<QString, QString> out;
    for (auto it = values.cbegin(); it != values.cend(); ++it) out.insert(it.key(), CLIStartupArgsRules::trimmed(it.value()));
    return out;
}

} // namespace

// What a flow needs across its waits comes in as parameters or is copied into locals. The outbox
// is a raw pointer tested for null only, so it has to outlive a running flow.
struct CLIStartupArgsFlows {
    using Store = CLIStartupArgsStore;

    // The area names both the log line and the report kind, "load" giving
    // "cli_settings_load_error". Callers await the delivery, so their busy flag stays up until it
    // is done.
    static QCoro::Task<void> report(ErrorOutbox* errors, QString area, QString text)
    {
        Log::failure(QStringLiteral("CLI settings ") + area + QStringLiteral(" failed: ") + text);
        if (!errors) co_return;
        auto reporting = errors->report(QStringLiteral("cli_settings_") + area + QStringLiteral("_error"), AppLogBuild::current(), text);
        co_await std::move(reporting);
    }

    // Sets no busy flag of its own. A failure keeps the last schedule and puts the error beside
    // it; a success clears that error.
    static QCoro::Task<void> schedule(QPointer<Store> self, APIClient client, ErrorOutbox* errors, CancellationToken token)
    {
        std::optional<UpdateScheduleStatus> status;
        std::optional<QString> failure;
        try {
            auto get = client.get<UpdateScheduleStatus>(Endpoint::updateSchedule(), token);
            status = co_await std::move(get);
        } catch (...) {
            failure = startupArgsUserText(std::current_exception());
        }
        if (!self) co_return;
        if (status) {
            self->m_schedule = status;
            self->m_scheduleError.reset();
            Q_EMIT self->stateChanged();
            co_return;
        }
        // Dereferencing is valid because the request either assigned a status or went through the
        // catch that fills failure.
        self->m_scheduleError = QStringLiteral("Could not load update status: ") + *failure;
        Q_EMIT self->stateChanged();
        // Uses only the copied outbox and text, so the store may already be gone while this is
        // awaited.
        auto reporting = report(errors, QStringLiteral("schedule"), *failure);
        co_await std::move(reporting);
    }

    // A failed load leaves the arguments and m_loaded as they were, so values from an earlier load
    // stay in place.
    static QCoro::Task<void> load(QPointer<Store> self, CancellationToken token)
    {
        if (!self) co_return;
        const APIClient client = self->m_client;
        ErrorOutbox* errors = self->m_errors;
        self->m_loading = true;
        self->m_loadError.reset();
        Q_EMIT self->stateChanged();
        std::optional<CliSettingsResponse> answer;
        std::optional<QString> failure;
        try {
            auto get = LaunchService(client).cliSettingsFull(token);
            answer = co_await std::move(get);
        } catch (...) {
            failure = startupArgsUserText(std::current_exception());
        }
        if (!self) co_return;
        if (answer) {
            self->m_args = answer->settings;
            // Fields the answer leaves out get defaults: no resume arguments, importing on, and
            // the default update setting.
            self->m_resumeArgs = answer->resumeArgs.value_or(QMap<QString, QString>());
            self->m_keys = CLIStartupArgsRules::ordered(answer->settings.keys(), HarnessCatalogStore::shared().catalog());
            self->m_importPreexisting = answer->importPreexisting.value_or(true);
            self->m_autoUpdate = answer->cliAutoUpdate.value_or(CliAutoUpdate::defaultValue());
            // The baseline save compares with. A default filled in above counts as saved too, so
            // leaving it untouched does not send it.
            self->m_savedAutoUpdate = self->m_autoUpdate;
            self->m_loaded = true;
            // Emitted after the last field is assigned, so listeners do not read a mix of old and
            // new values.
            Q_EMIT self->documentChanged();
            Q_EMIT self->stateChanged();
        } else {
            self->m_loadError = failure;
            Q_EMIT self->stateChanged();
            auto reporting = report(errors, QStringLiteral("load"), *failure);
            co_await std::move(reporting);
        }
        // Runs after a failed load as well, and m_loading stays set until it ends.
        auto reading = schedule(self, client, errors, token);
        co_await std::move(reading);
        if (!self) co_return;
        self->m_loading = false;
        Q_EMIT self->stateChanged();
    }

    // Sends what the fields hold without looking at m_loaded, so keeping it from running before a
    // load is up to the caller.
    static QCoro::Task<void> save(QPointer<Store> self, CancellationToken token)
    {
        if (!self) co_return;
        const APIClient client = self->m_client;
        ErrorOutbox* errors = self->m_errors;
        self->m_saving = true;
        self->m_saveNote.reset();
        self->m_saveError.reset();
        Q_EMIT self->stateChanged();
        CliSettingsBody body;
        body.args = startupArgsTrimmed(self->m_args);
        body.importPreexisting = self->m_importPreexisting;
        // Sent only when it differs from the baseline or none exists. Changing it once sends it; a
        // second save without a further change leaves it out.
        if (!self->m_savedAutoUpdate || *self->m_savedAutoUpdate != self->m_autoUpdate) body.cliAutoUpdate = self->m_autoUpdate;
        body.resumeArgs = startupArgsTrimmed(self->m_resumeArgs);
        // The setting can be edited while the request is out, so the baseline has to come from
        // what was sent, not from the field afterwards.
        const CliAutoUpdate sent = self->m_autoUpdate;
        std::optional<QString> failure;
        try {
            auto put = LaunchService(client).saveCliSettings(body, token);
            co_await std::move(put);
        } catch (...) {
            failure = startupArgsUserText(std::current_exception());
        }
        if (!self) co_return;
        if (!failure) {
            self->m_savedAutoUpdate = sent;
            self->m_saveNote = QStringLiteral("Saved");
            Q_EMIT self->stateChanged();
            // Fetches the stored values back while m_saving is still set. load does not touch the
            // save note, so "Saved" remains even if the reload fails and sets its own error.
            auto reloading = load(self, token);
            co_await std::move(reloading);
        } else {
            self->m_saveError = failure;
            Q_EMIT self->stateChanged();
            auto reporting = report(errors, QStringLiteral("save"), *failure);
            co_await std::move(reporting);
        }
        if (!self) co_return;
        self->m_saving = false;
        Q_EMIT self->stateChanged();
    }

    static QCoro::Task<void> runNow(QPointer<Store> self, CancellationToken token)
    {
        if (!self) co_return;
        const APIClient client = self->m_client;
        ErrorOutbox* errors = self->m_errors;
        self->m_runBusy = true;
        self->m_runNote.reset();
        self->m_runError.reset();
        Q_EMIT self->stateChanged();
        std::optional<UpdateScheduleRunNowResponse> answer;
        std::optional<QString> failure;
        bool conflict = false;
        try {
            auto post = client.post<UpdateScheduleRunNowResponse>(Endpoint::updateScheduleRunNow(), QByteArray("{}"), token);
            answer = co_await std::move(post);
        } catch (const APIError& e) {
            // A 409 is taken as an update already in progress: it becomes a note and is not
            // reported as an error.
            if (e.kind() == APIError::Case::httpStatus && e.status() == 409) conflict = true;
            else failure = e.errorDescription();
        } catch (...) {
            failure = startupArgsUserText(std::current_exception());
        }
        if (!self) co_return;
        if (answer || conflict) {
            // The conflict is tested first because a 409 leaves answer empty; the short circuit
            // keeps it from being dereferenced.
            self->m_runNote = conflict || answer->reused.value_or(false) ? QStringLiteral("An update is already running") : QStringLiteral("Update started");
            Q_EMIT self->stateChanged();
        } else {
            self->m_runError = failure;
            Q_EMIT self->stateChanged();
            auto reporting = report(errors, QStringLiteral("run"), *failure);
            co_await std::move(reporting);
        }
        // Read after success and failure alike, so the schedule shown follows the attempt;
        // m_runBusy is dropped afterwards.
        auto reading = schedule(self, client, errors, token);
        co_await std::move(reading);
        if (!self) co_return;
        self->m_runBusy = false;
        Q_EMIT self->stateChanged();
    }
};

CLIStartupArgsStore::CLIStartupArgsStore(APIClient client, ErrorOutbox* errors, QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_errors(errors)
{
}

// A failed first load shows this once its schedule read has ended, as m_loading hides it until
// then. After one successful load a later failure does not bring it up, because the flows here do
// not reset m_loaded.
std::optional<QString> CLIStartupArgsStore::saveFooter() const
{
    if (!m_loaded && m_loadError && !m_loading) return QStringLiteral("Settings did not load. Saving stays off to protect the saved values.");
    return std::nullopt;
}

// Not a coroutine itself: it passes a guarded pointer and returns the flow's task, so no frame
// holds a bare this. The methods below do the same.
QCoro::Task<void> CLIStartupArgsStore::load(CancellationToken token)
{
    return CLIStartupArgsFlows::load(QPointer<CLIStartupArgsStore>(this), std::move(token));
}

QCoro::Task<void> CLIStartupArgsStore::save(CancellationToken token)
{
    return CLIStartupArgsFlows::save(QPointer<CLIStartupArgsStore>(this), std::move(token));
}

QCoro::Task<void> CLIStartupArgsStore::runNow(CancellationToken token)
{
    return CLIStartupArgsFlows::runNow(QPointer<CLIStartupArgsStore>(this), std::move(token));
}

// Hands over the client and outbox directly, where the other flows take them from the store and
// pass them on.
QCoro::Task<void> CLIStartupArgsStore::loadSchedule(CancellationToken token)
{
    return CLIStartupArgsFlows::schedule(QPointer<CLIStartupArgsStore>(this), m_client, m_errors, std::move(token));
}

} // namespace tolvane
