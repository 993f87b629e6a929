// The fleet store's saved list (painted at construction, written after
// passes), the 2 s mark on changed rows, the texts views show about the
// list, and the per-row answers.
#include "TolvaneKit/stores/fleet/FleetStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/continuity/ContinuityStatus.h"
#include "TolvaneKit/stores/continuity/ContinuityStore.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/stores/rail/SessionTitleBook.h"
#include "TolvaneKit/stores/tags/SessionTagsStore.h"

namespace tolvane {

namespace {

// Loading and saving both use this scope, so a copy written by saveList is the one paintSavedList
// finds at the next start.
const QString kFleetListScope = QStringLiteral("all");

// Answers false both for a row without a type and for a typed row that stays visible. The decided
// flag tells the two apart: it is left as it was when the type is absent, so the caller can go on
// to its next source.
bool fleetRowsHide(const std::optional<SessionType>& type, bool* decided)
{
    if (!type) return false;
    *decided = true;
    return *type == SessionType::worker || *type == SessionType::automation;
}

} // namespace

// ---- The saved list -----------------------------------------------------------

void FleetStore::paintSavedList()
{
    // Fills the members directly and emits no signal. Without a store or a saved copy, the members
    // keep their initial values.
    if (!m_parts.instantLoad) return;
    const std::optional<SessionListSnapshot> snapshot = SessionListCache::load(kFleetListScope, *m_parts.instantLoad);
    if (!snapshot) return;
    m_searchSessions = snapshot->sessions;
    if (m_parts.titleBook) m_parts.titleBook->update(m_searchSessions);
    QMap<QString, SessionOrganizationEntry> byKey;
    for (const SessionOrganizationEntry& entry : snapshot->entries) byKey.insert(entry.orgKey(), entry);
    QStringList pinned;
    // A key that occurs twice keeps its first place in the pinned order, while in the map above
    // the later entry wins.
    for (const SessionOrganizationEntry& entry : snapshot->entries)
        if (entry.pinned.value_or(false) && !pinned.contains(entry.orgKey())) pinned.append(entry.orgKey());
    m_organizationEntries = std::move(byKey);
    m_pinnedSessionOrder = std::move(pinned);
    m_listETag = snapshot->etag;
    // Taking over the copy's own save time lets the save spacing carry on across a restart. With a
    // copy saved 10 s before, a pass that brings no new entity tag has to wait about 20 s more
    // before it writes.
    m_listSavedAt = snapshot->savedAt;
    m_savedListPaintedAt = m_parts.clock->now();
    const qint64 elapsed = m_parts.clock->uptimeMs() - m_createdUptimeMs;
    // What it times: from the store's making to the copy's rows installed (the views paint them later).
    Log::line(QStringLiteral("DROVANIX instant load: %1 saved rows installed %2 ms after the store was made")
                  .arg(m_searchSessions.size())
                  .arg(double(elapsed), 0, 'f', 0));
}

void FleetStore::saveList(bool etagChanged)
{
    // An empty list is not written, so the last copy with rows stays available for the next start.
    if (!m_parts.instantLoad || m_searchSessions.isEmpty()) return;
    const QDateTime now = m_parts.clock->now();
    // A changed entity tag skips the spacing, because the saved tag is sent with later searches
    // and has to belong to the saved rows. With an unchanged tag, a save 29,999 ms after the last
    // is skipped and one at 30,000 ms goes through.
    if (!etagChanged && m_listSavedAt && m_listSavedAt->msecsTo(now) < listSaveSpacingMs) return;
    SessionListSnapshot snapshot(now, m_searchSessions, m_organizationEntries.values(), m_listETag);
    SessionListCache::saveLater(std::move(snapshot), kFleetListScope, *m_parts.instantLoad);
    // Spacing counts from the moment the snapshot is handed over, without waiting for the write.
    m_listSavedAt = now;
}

void FleetStore::glow(QSet<QString> keys)
{
    if (keys.isEmpty()) return;
    if (m_recentlyChangedRows != keys) {
        // The new set replaces the old one and is not merged with it. If row A is marked at 0 ms
        // and row B at 1,500 ms, A loses its mark at 1,500; the wait for A ends at 2,000, finds B
        // and leaves it, and B is cleared at 3,500.
        m_recentlyChangedRows = keys;
        Q_EMIT recentlyChangedRowsChanged();
    }
    // A later mark replaces the set; this wait then finds another set and
    // leaves it, so each set keeps its own 2 s.
    Clock* clock = m_parts.clock;
    OwnedTask::start(this, QStringLiteral("fleet changed rows"),
                     [this, clock, keys](CancellationToken token) -> QCoro::Task<void> {
                         co_await clock->sleepFor(glowMs, token);
                         if (m_recentlyChangedRows != keys) co_return;
                         m_recentlyChangedRows.clear();
                         Q_EMIT recentlyChangedRowsChanged();
                     });
}

void FleetStore::setOrganizationEntries(const QList<SessionOrganizationEntry>& entries)
{
    // Both collections are built in full before anything is compared, so listeners get at most one
    // signal, after both members are up to date.
    QMap<QString, SessionOrganizationEntry> byKey;
    QStringList pinned;
    for (const SessionOrganizationEntry& entry : entries) byKey.insert(entry.orgKey(), entry);
    for (const SessionOrganizationEntry& entry : entries)
        if (entry.pinned.value_or(false)) pinned.append(entry.orgKey());
    bool changed = false;
    if (byKey != m_organizationEntries) {
        m_organizationEntries = std::move(byKey);
        changed = true;
    }
    // Compared separately because the map is sorted by key: when the server just reorders the
    // pins, the map can stay equal while this list differs.
    if (pinned != m_pinnedSessionOrder) {
        m_pinnedSessionOrder = std::move(pinned);
        changed = true;
    }
    if (changed) Q_EMIT organizationChanged();
}

QCoro::Task<void> FleetStore::retryMachines()
{
    // Set before the pass is requested, so that a search started by that pass can already see it.
    // The answer of refresh, whether the pass was folded, is dropped.
    m_forceSearchRefresh = true;
    co_await refresh(false);
}

// ---- Notices for views ----------------------------------------------------------

QList<FleetStatusNotice> FleetStore::searchStatusNotices() const
{
    return FleetStatusNotice::catalog(m_searchErrors, m_searchNotices);
}

std::optional<QString> FleetStore::refreshSummaryError() const
{
    QStringList parts;
    if (m_lastError) parts.append(*m_lastError);
    if (m_parts.registry) {
        for (const MachineRow& row : m_parts.registry->activePolledHomeRows()) {
            // Looked up with find, so a machine that has not been loaded adds no line and no empty
            // entry.
            auto it = m_machines.constFind(row.id.rawValue);
            if (it != m_machines.cend() && it->error) parts.append(row.name + QStringLiteral(": ") + *it->error);
        }
    }
    for (const FleetStatusNotice& notice : searchStatusNotices()) {
        if (!notice.isError) continue;
        // The name is chosen in three steps: the registry row's name if there is a row, else the
        // default display name, else the raw key when the chosen name is empty.
        QString owner = MachineDisplayStore::defaultName(notice.owner);
        if (const std::optional<MachineRow> row = MachineRegistrySnapshot::row(MachineID(notice.owner))) owner = row->name;
        if (owner.isEmpty()) owner = notice.owner;
        parts.append(notice.labeledMessage(owner));
    }
    if (m_organizationError) parts.append(QStringLiteral("Organization: ") + *m_organizationError);
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" \u00B7 "));
}

// ---- Row answers ----------------------------------------------------------------

QList<MergedSession> FleetStore::mergedSessions() const
{
    QList<MergedSession> rows;
    rows.reserve(m_serverLive.size());
    for (const LiveHomeSession& live : m_serverLive) {
        MergedSession row;
        row.tmuxName = live.name;
        row.cli = live.cli;
        row.sessionID = live.id;
        // An absent title and an empty one are treated alike; the title is dereferenced only once
        // it is known to hold text.
        row.title = live.title.value_or(QString()).isEmpty() ? live.id : *live.title;
        row.attached = live.attached;
        row.created = live.created;
        row.local = live.local.value_or(false);
        rows.append(std::move(row));
    }
    return rows;
}

QString FleetStore::titleForLive(const LiveHomeSession& live, const MachineID& machine) const
{
    if (live.title && !live.title->isEmpty()) return *live.title;
    auto fleet = m_machines.constFind(machine.rawValue);
    if (fleet != m_machines.cend()) {
        // The search stays within the live row's own CLI, so an equal id under another CLI cannot
        // lend its label.
        auto saved = fleet->resumable.constFind(live.cli.rawValue);
        if (saved != fleet->resumable.cend())
            for (const HomeSession& session : *saved)
                if (session.id == live.id) return session.displayLabel();
    }
    return live.id;
}

QList<CLIInfo> FleetStore::availableCLIs(const MachineID& machine) const
{
    auto it = m_machines.constFind(machine.rawValue);
    if (it == m_machines.cend()) return {};
    return CLIInfo::startable(it->clis);
}

SessionTagIdentity FleetStore::tagIdentity(const MergedSession& session)
{
    SessionTagIdentity identity;
    // The row's location, CLI and session id together form the key; continuityState looks up by
    // the same three parts.
    identity.machine = session.location().rawValue;
    identity.cli = session.cli.rawValue;
    identity.id = session.sessionID;
    return identity;
}

QList<SessionTag> FleetStore::sessionTags(const MergedSession& session) const
{
    if (!m_parts.tags) return {};
    return m_parts.tags->tags(tagIdentity(session).rowKey());
}

std::optional<ContinuitySessionState> FleetStore::continuityState(const MergedSession& session) const
{
    if (!m_parts.continuity) return std::nullopt;
    return m_parts.continuity->state(session.location().rawValue, session.cli.rawValue, session.sessionID).copy();
}

bool FleetStore::hidesWorkerOrAutomation(const QString& machine, const QString& cli, const QString& id,
                                         bool showWorkers) const
{
    if (showWorkers) return false;
    bool decided = false;
    // For the server's own sessions the sources are asked in order: live rows, catalog, search
    // rows. The first match that has a type decides. A live row without a type whose catalog entry
    // says worker is therefore hidden. Sessions of other machines are judged by the search rows
    // alone.
    if (machine == QLatin1String("server")) {
        for (const LiveHomeSession& live : m_serverLive) {
            if (live.cli.rawValue != cli || live.id != id) continue;
            const bool hides = fleetRowsHide(live.type, &decided);
            if (decided) return hides;
            // The match had no type, so the remaining live rows are skipped and the next source is
            // asked.
            break;
        }
        for (const ServerCatalogConversation& conversation : m_serverConversations) {
            if (conversation.cli.rawValue != cli || conversation.id != id) continue;
            const bool hides = fleetRowsHide(conversation.type, &decided);
            if (decided) return hides;
            break;
        }
    }
    for (const FleetSearchSession& row : m_searchSessions) {
        if (row.machine.rawValue != machine || row.cli.rawValue != cli || row.sessionID != id) continue;
        // This is the last source, so a row without a type counts as visible and the flag is not
        // read.
        return fleetRowsHide(row.type, &decided);
    }
    // A session that no source knows stays visible.
    return false;
}

} // namespace tolvane
