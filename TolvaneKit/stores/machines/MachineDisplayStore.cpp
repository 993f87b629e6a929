/*
 * Holds a display name and icon per machine and keeps them in step with the server. refresh reads
 * the index and save sends a complete set; both draw a number from m_startedGeneration before the
 * request and compare it with m_appliedGeneration afterwards, so a late answer cannot overwrite a
 * newer one. Accepted answers go through applyAnswer and errors through setError, and both emit
 * only on a real change. Lookups fall back to the registry snapshot and the built-in defaults, so
 * they work before the first answer.
 */
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/models/chat/GraphemeText.h"
#include "TolvaneKit/models/machines/MachineIconCatalog.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/machines/MachineNotifications.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/tags/SessionTagFailure.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {

constexpr qsizetype kMaxNameCharacters = 40;

} // namespace

MachineDisplayStore::MachineDisplayStore(APIClient client, URLSession* session, ErrorOutbox& errors, QObject* parent)
    : QObject(parent)
    , m_api(client, session)
    , m_errors(&errors)
    , m_machines(defaults())
{
}

const QMap<QString, MachineDisplay>& MachineDisplayStore::defaults()
{
    static const QMap<QString, MachineDisplay> map{
        {QStringLiteral("server"), MachineDisplay{QStringLiteral("Server"), QStringLiteral("server")}}};
    return map;
}

const QString& MachineDisplayStore::invalidDraftMessage()
{
    static const QString text = QStringLiteral("Enter a machine name and choose a supported icon for each machine.");
    return text;
}

QString MachineDisplayStore::defaultName(const QString& machine)
{
    // A registry row's name is taken as it is; a machine found nowhere is shown by its raw key.
    if (const auto row = MachineRegistrySnapshot::row(MachineID(machine))) return row->name;
    if (const auto it = defaults().constFind(machine); it != defaults().constEnd()) return it->name;
    return machine;
}

QStringList MachineDisplayStore::machineKeys()
{
    QStringList keys;
    for (const MachineID& id : MachineRegistrySnapshot::orderedIDs()) keys.append(id.rawValue);
    return keys;
}

bool MachineDisplayStore::isValid(const MachineDisplay& display)
{
    // Trimming serves only the test for blank names. The length is counted on the untrimmed name,
    // so spaces at the ends use up the limit: 40 passes, 41 fails.
    if (GraphemeText::trimmed(display.name).isEmpty()) return false;
    if (GraphemeText::count(display.name) > kMaxNameCharacters) return false;
    if (display.name.contains(QChar(0x0A)) || display.name.contains(QChar(0x0D))) return false;
    return MachineIconCatalog::identifiers().contains(display.icon);
}

QString MachineDisplayStore::name(const QString& machine) const
{
    if (const auto it = m_machines.constFind(machine); it != m_machines.constEnd()) return it->name;
    return defaultName(machine);
}

QString MachineDisplayStore::icon(const QString& machine) const
{
    if (const auto it = m_machines.constFind(machine); it != m_machines.constEnd()) return it->icon;
    // Unlike the name, an empty icon in the row is skipped and the search goes on.
    if (const auto row = MachineRegistrySnapshot::row(MachineID(machine)); row && !row->icon.isEmpty())
        return row->icon;
    if (const auto it = defaults().constFind(machine); it != defaults().constEnd()) return it->icon;
    return QStringLiteral("server");
}

QCoro::Task<void> MachineDisplayStore::refresh(CancellationToken token)
{
    // If a refresh takes 4 and a save takes 5 and the save is applied first, the refresh finds 4 <
    // 5 and drops its result, whether answer or failure.
    const quint64 generation = ++m_startedGeneration;
    QPointer<MachineDisplayStore> self(this);
    std::optional<MachineDisplayIndex> answer;
    std::exception_ptr failure;
    try {
        QCoro::Task<MachineDisplayIndex> request = m_api.index();
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation < m_appliedGeneration) co_return;

    if (answer) {
        // An answer is applied even when the token was cancelled; the token only silences
        // failures.
        m_appliedGeneration = generation;
        applyAnswer(answer->machines);
        setError(std::nullopt);
        co_return;
    }
    // Leaves before the applied number moves, so a cancelled run neither shows an error nor
    // outdates another request.
    if (SessionTagFailure::isCancellation(failure) || token.isCancelled()) co_return;
    m_appliedGeneration = generation;
    const QString text = SessionTagFailure::text(failure);
    // setError would ignore an equal text anyway; returning here also keeps repeated identical
    // failures out of the log.
    if (text == m_error) co_return;
    Log::failure(QStringLiteral("machine display refresh failed: ") + text);
    setError(text);
}

QCoro::Task<std::optional<QString>> MachineDisplayStore::save(QMap<QString, MachineDisplay> draft)
{
    QMap<QString, MachineDisplay> choices;
    // Goes by the registry's machines, not the draft's: missing entries are filled from the
    // current choices or the fallbacks, and draft keys the registry does not list are left out.
    for (const QString& key : machineKeys()) {
        MachineDisplay candidate;
        if (const auto d = draft.constFind(key); d != draft.constEnd()) candidate = *d;
        else if (const auto m = m_machines.constFind(key); m != m_machines.constEnd()) candidate = *m;
        else candidate = MachineDisplay{name(key), icon(key)};
        // The first invalid entry ends the save before a number is drawn or a request is sent.
        // Machines the draft does not mention are tested too.
        if (!isValid(candidate)) {
            setError(invalidDraftMessage());
            co_return invalidDraftMessage();
        }
        choices.insert(key, candidate);
    }

    const quint64 generation = ++m_startedGeneration;
    QPointer<MachineDisplayStore> self(this);
    std::optional<MachineDisplayIndex> answer;
    std::exception_ptr failure;
    try {
        QCoro::Task<MachineDisplayIndex> request = m_api.update(std::move(choices));
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the store gone the caller still learns the outcome, but nothing is logged, reported or
    // announced.
    if (!self) co_return answer ? std::nullopt : std::optional<QString>(SessionTagFailure::text(failure));

    if (answer) {
        // An outdated answer leaves the state alone, yet the save itself succeeded, so the
        // notification is posted and the caller gets no error.
        if (generation >= m_appliedGeneration) {
            m_appliedGeneration = generation;
            applyAnswer(answer->machines);
            setError(std::nullopt);
        }
        MachineNotifications::shared().postAccountMachineDisplayChanged();
        co_return std::nullopt;
    }

    const QString text = SessionTagFailure::text(failure);
    Log::failure(QStringLiteral("machine display update failed: ") + text);
    // A newer result keeps its error state; this failure is still logged, reported and returned.
    if (generation >= m_appliedGeneration) {
        m_appliedGeneration = generation;
        setError(text);
    }
    // The outbox outlives the store; the store may go while the report is on its way.
    ErrorOutbox* const errors = m_errors;
    auto reporting = errors->report(QStringLiteral("machine_display_error"), AppLogBuild::current(), text);
    co_await std::move(reporting);
    co_return text;
}

void MachineDisplayStore::applyAnswer(const QMap<QString, MachineDisplay>& answer)
{
    // Starting from the defaults keeps "server" when the answer omits it, and an entry the answer
    // does carry replaces the default. Other machines missing from the answer are dropped.
    QMap<QString, MachineDisplay> next = defaults();
    for (auto it = answer.constBegin(); it != answer.constEnd(); ++it) next.insert(it.key(), it.value());
    if (next == m_machines) return;
    m_machines = std::move(next);
    Q_EMIT machinesChanged();
    Q_EMIT changed();
}

void MachineDisplayStore::setError(std::optional<QString> error)
{
    if (error == m_error) return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
    Q_EMIT changed();
}

} // namespace tolvane
