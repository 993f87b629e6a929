/*
 * Turns the rail's rows and view state into a flat list of display items. The setters store an
 * input and end in `refresh`, which resolves the projection through the snapshot cache, builds the
 * items, hands them to the model, prunes old labels and announces changed prefetch pairs. Row
 * labels are kept between evaluations and reused only while the row, its painted state, the cache
 * generation and a store revision still fit. A saved list can be organised on another thread into
 * a separate memo, which the next `setRows` adopts or drops. Moves work on the pinned rows kept by
 * `refresh` and only emit an order.
 */
#include "TolvaneMac/sidebar/MacSessionOrganizer.h"

#include "TolvaneKit/models/organizer/SessionOrganizationMessages.h"
#include "TolvaneKit/models/organizer/SessionOrganizer.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"
#include "TolvaneMac/sidebar/FleetSidebarLoadHelper.h"
#include "TolvaneMac/sidebar/MacOrganizedSessionRow.h"

#include <algorithm>
#include <utility>

namespace tolvane {

MacSessionOrganizer::MacSessionOrganizer(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    // `refresh` and `savedListPreparation` call the clock unchecked, so an empty one is replaced
    // here.
    if (!m_parts.now) m_parts.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (m_parts.continuity)
        connect(m_parts.continuity, &ContinuityStore::changed, this, [this] {
            // Labels are made from the continuity store too, and a change there shows in neither
            // the row nor the cache generation. Raising the revision makes `labelFor` rebuild each
            // label it is asked for next; without it `refresh` would draw the old ones.
            ++m_storeRevision;
            refresh();
        });
    if (m_parts.restartCenter)
        connect(m_parts.restartCenter, &RestartProgressCenter::changed, this, [this] {
            ++m_storeRevision;
            refresh();
        });
}

void MacSessionOrganizer::setRows(QList<FleetSearchSession> rows, QList<SessionOrganizationEntry> entries,
                                  std::optional<QStringList> pinnedOrder)
{
    // Must be read before `m_rows` is replaced: it asks whether the previous list was empty, which
    // decides below if the prepared memo may be adopted.
    const bool showedNone = m_rows.isEmpty();
    m_rows = std::move(rows);
    m_entries = std::move(entries);
    m_pinnedOrder = std::move(pinnedOrder);
    // Clearing the member lets the worker's weak pointer expire as soon as this local reference
    // ends. A worker that has already locked its pointer keeps the memo, and so the mutex, alive
    // until it is done.
    if (const std::shared_ptr<PreparedMemo> prepared = std::exchange(m_prepared, nullptr)) {
        // A worker still organising the copy finds nobody to hand it to.
        const std::lock_guard<std::mutex> hold(prepared->lock);
        if (prepared->cache && showedNone) {
            // Nothing was drawn from the memo let go (no rows): no label refers to it.
            m_cache = std::move(*prepared->cache);
            // The labels' generations were read from the cache just replaced and can't be compared
            // with those of the new one.
            m_labels.clear();
        }
        prepared->cache.reset();
    }
    refresh();
}

std::function<void(const SessionListSnapshot&)> MacSessionOrganizer::savedListPreparation()
{
    // Filter, pinned rule, time and zone are captured by value on the calling thread, so the
    // worker reads no member of this object. The function holds the memo only weakly: `setRows`, a
    // second call of this method or the end of this object releases it, and a function that starts
    // later returns at once.
    auto prepared = std::make_shared<PreparedMemo>();
    m_prepared = prepared;
    const std::weak_ptr<PreparedMemo> target = prepared;
    return [target, filter = effectiveFilter(), manual = m_pinnedManual, now = m_parts.now(),
            zone = m_parts.zone](const SessionListSnapshot& copy) {
        if (target.expired()) return; // rows were set meanwhile
        // The join runs on a local cache without the lock, so `setRows` can wait at most for the
        // short move into the memo, not for the whole join.
        SessionOrganizerSnapshotCache cache;
        cache.resolvePlacement(copy.sessions, copy.entries, filter, FleetSidebarLoadHelper::pinnedOrder(copy.entries),
                               manual, now, zone);
        // Asked a second time because the memo may have been let go during the join; the local
        // cache is then simply dropped.
        if (const std::shared_ptr<PreparedMemo> memo = target.lock()) {
            const std::lock_guard<std::mutex> hold(memo->lock);
            memo->cache = std::move(cache);
        }
    };
}

void MacSessionOrganizer::setFilter(const SessionOrganizerFilter& filter)
{
    // An equal value returns before `refresh`, so it costs no evaluation and leaves the model
    // alone. The setters below follow the same pattern.
    if (filter == m_filter) return;
    m_filter = filter;
    refresh();
}

void MacSessionOrganizer::setSortMode(RailSortMode mode)
{
    if (mode == m_sort) return;
    m_sort = mode;
    refresh();
}

void MacSessionOrganizer::setPinnedManual(bool manual)
{
    if (manual == m_pinnedManual) return;
    m_pinnedManual = manual;
    refresh();
}

void MacSessionOrganizer::setSearchErrors(QMap<QString, QString> errors)
{
    if (errors == m_searchErrors) return;
    m_searchErrors = std::move(errors);
    refresh();
}

void MacSessionOrganizer::setOrganizationError(std::optional<QString> error)
{
    if (error == m_organizationError) return;
    m_organizationError = std::move(error);
    refresh();
}

void MacSessionOrganizer::setSelectedIdentity(std::optional<QString> key)
{
    // The open mark is set on the item in `appendRow` and is not part of the cached label, so a
    // change of selection rebuilds the items but can reuse the labels.
    if (key == m_selected) return;
    m_selected = std::move(key);
    refresh();
}

void MacSessionOrganizer::setPaintedContinuity(QHash<QString, ContinuitySessionState> states)
{
    // `labelFor` compares the painted state key by key, so only sessions whose own state differs
    // get a new label.
    if (states == m_painted) return;
    m_painted = std::move(states);
    refresh();
}

SessionOrganizerFilter MacSessionOrganizer::effectiveFilter() const
{
    // The sort inside the stored filter is overwritten: `m_sort` alone decides, whatever
    // `setFilter` was given.
    SessionOrganizerFilter f = m_filter;
    f.sort = m_sort;
    return f;
}

const OrganizedSession* MacSessionOrganizer::organized(const QString& key) const
{
    // Without a lookup every key answers null. `refresh` replaces the projection that holds the
    // lookup, so don't keep the pointer across a refresh.
    return m_projection.lookup ? m_projection.lookup->row(key) : nullptr;
}

void MacSessionOrganizer::setCollapsed(const QString& groupID, bool collapsed)
{
    if (collapsed == m_collapsed.contains(groupID)) return;
    if (collapsed) m_collapsed.insert(groupID);
    else m_collapsed.remove(groupID);
    refresh();
}

void MacSessionOrganizer::setRowStatus(const QString& key, std::optional<QString> text)
{
    // Clearing a row that has no status compares none with none and stops here.
    if (text == rowStatus(key)) return;
    if (text) m_status.insert(key, *text);
    else m_status.remove(key);
    refresh();
}

std::optional<QString> MacSessionOrganizer::rowStatus(const QString& key) const
{
    const auto it = m_status.constFind(key);
    if (it == m_status.constEnd()) return std::nullopt;
    return *it;
}

std::optional<QList<SessionTagIdentity>> MacSessionOrganizer::movePinned(const QString& key, int step)
{
    // The order is worked out from the rows last kept as pinned and only announced. Neither
    // `m_pinnedOrder` nor the items change here; the new order shows once the owner passes it back
    // through `setRows`.
    const std::optional<QList<SessionTagIdentity>> order = SessionOrganizer::movedPinnedOrder(m_livePinned, key, step);
    if (order) Q_EMIT pinnedOrderChanged(*order);
    return order;
}

std::optional<QList<SessionTagIdentity>> MacSessionOrganizer::dropPinned(const QSet<qsizetype>& from, qsizetype to)
{
    // `from` and `to` are positions in `m_livePinned`, so they must come from the list as last
    // drawn.
    const std::optional<QList<SessionTagIdentity>> order = SessionOrganizer::movedPinnedOrder(m_livePinned, from, to);
    if (order) Q_EMIT pinnedOrderChanged(*order);
    return order;
}

QList<ContinuityStore::Pair> MacSessionOrganizer::uniqueLivePairs(const QList<OrganizedSession>& rows)
{
    QList<ContinuityStore::Pair> pairs;
    QSet<QString> seen;
    for (const OrganizedSession& row : rows) {
        if (!row.session.live) continue;
        // Rows that are not live are skipped before this. Live rows on a|x, b|y and a|x again give
        // two pairs, a|x then b|y, in the order first met.
        const QString key = row.session.machine.rawValue + QLatin1Char('|') + row.session.cli.rawValue;
        if (seen.contains(key)) continue;
        seen.insert(key);
        pairs.append({row.session.machine.rawValue, row.session.cli.rawValue});
    }
    return pairs;
}

// Date groups are taken over from the projection, while machine groups are made here from `rows`.
// Activity and name give no groups, which `appendGrouped` reads as a flat list.
QList<MacSessionOrganizer::Group> MacSessionOrganizer::groupsFor(const QList<OrganizedSession>& rows,
                                                                 const QList<SessionOrganizer::DateGroup>& dateGroups) const
{
    QList<Group> groups;
    switch (m_sort) {
    case RailSortMode::date:
        for (const SessionOrganizer::DateGroup& g : dateGroups) groups.append({g.id, g.title, g.rows});
        break;
    case RailSortMode::machine: {
        QHash<QString, QList<OrganizedSession>> byMachine;
        QList<MachineID> present;
        for (const OrganizedSession& row : rows) {
            const MachineID& machine = row.session.machine;
            // `present` gets a machine only when its first row is met, so none is listed twice.
            // Rows are appended as they come and keep their sorted order within a section.
            auto it = byMachine.find(machine.rawValue);
            if (it == byMachine.end()) {
                present.append(machine);
                it = byMachine.insert(machine.rawValue, {});
            }
            it->append(row);
        }
        // The hash has no useful order, so `machineOrder` sets the order of the sections.
        for (const MachineID& machine : RailSortModes::machineOrder(present)) {
            const auto it = byMachine.constFind(machine.rawValue);
            if (it == byMachine.constEnd() || it->isEmpty()) continue;
            groups.append({QStringLiteral("machine-") + machine.rawValue, machine.displayName(), *it});
        }
        break;
    }
    case RailSortMode::activity:
    case RailSortMode::name: break;
    }
    return groups;
}

void MacSessionOrganizer::appendRow(QList<MacSessionOrganizerItem>& items, const OrganizedSession& row, bool movable,
                                    int position, int count) const
{
    MacSessionOrganizerItem item;
    item.kind = MacSessionOrganizerItem::Kind::row;
    item.key = row.id();
    item.id = QStringLiteral("row:") + item.key;
    item.cli = row.session.cli.rawValue;
    item.row = labelFor(row);
    item.text = item.row.title;
    // An empty selected key counts as no selection and marks no row.
    item.isOpen = m_selected && !m_selected->isEmpty() && *m_selected == item.key;
    item.inCatalog = row.inCatalog;
    item.movable = movable;
    // Position and count matter only for movable rows. With a count of 3, position 0 can move down
    // only, 1 both ways and 2 up only; the other callers pass false, 0, 0.
    item.canMoveUp = movable && position > 0;
    item.canMoveDown = movable && position < count - 1;
    item.status = rowStatus(item.key);
    // Only a main session with at least one worker discloses its workers.
    if (row.session.type == SessionType::main && row.session.workers && row.session.workers->total >= 1)
        item.workers = row.session.workers;
    items.append(std::move(item));
}

// The reference points into `m_labels` and holds only until that hash next changes, so the caller
// must copy the label at once, as `appendRow` does.
const CompactSessionRailRow& MacSessionOrganizer::labelFor(const OrganizedSession& row) const
{
    const QString key = row.id();
    const auto paintedIt = m_painted.constFind(key);
    const std::optional<ContinuitySessionState> painted =
        paintedIt == m_painted.constEnd() ? std::nullopt : std::optional<ContinuitySessionState>(*paintedIt);
    const quint64 generation = m_cache.snapshotGeneration();
    auto it = m_labels.find(key);
    // The stored row is compared by value, so a session with any changed content fails here even
    // if its key is known.
    if (it != m_labels.end() && it->storeRevision == m_storeRevision && it->painted == painted && it->row == row) {
        if (it->generation == generation) {
            it->lastUsed = m_evaluations;
            return it->label;
        }
        // A join that only patched other sessions leaves this label as it
        // was, unless its parent's title is one of them.
        const std::optional<SessionOrganizerSnapshotCache::RowPatch>& patch = m_cache.lastPatch();
        // Say the label was made at generation 7 and the last patch led from 7 to 8: it is kept
        // unless the row's known parent is among the patched keys. A label not drawn at 8 still
        // says 7 when a patch from 8 arrives, so it doesn't fit and is rebuilt.
        if (patch && patch->fromGeneration == it->generation) {
            const std::optional<ParentSessionReference> parent = row.parent();
            if (!parent || !parent->isKnown() || !patch->keys.contains(parent->sessionKey())) {
                // Without this new stamp the next patch would no longer start from the label's
                // generation, and an unchanged label would be rebuilt.
                it->generation = generation;
                it->lastUsed = m_evaluations;
                return it->label;
            }
        }
    }
    // A machine without a registry row is stored as well, with no name and no icon, so the
    // registry is asked once per machine and evaluation either way.
    auto look = m_machineLooks.constFind(row.session.machine.rawValue);
    if (look == m_machineLooks.constEnd()) {
        std::optional<QString> name;
        std::optional<QString> icon;
        if (const std::optional<MachineRow> machine = MachineRegistrySnapshot::row(row.session.machine)) {
            name = machine->name;
            icon = machine->icon;
        }
        look = m_machineLooks.insert(row.session.machine.rawValue, {name, icon});
    }
    CachedLabel cached{row, painted, generation, m_storeRevision, m_evaluations,
                       MacOrganizedSessionRow::label(row, m_projection.lookup.get(), m_parts.continuity.data(), painted,
                                                     look->first, look->second, m_parts.restartCenter.data())};
    // Inserting under the same key replaces the outdated label, so a session holds at most one.
    it = m_labels.insert(key, std::move(cached));
    return it->label;
}

void MacSessionOrganizer::pruneLabels()
{
    // Every label of the evaluation just made is kept, however many pinned rows it drew.
    const qsizetype drawn = std::count_if(m_labels.cbegin(), m_labels.cend(),
                                          [this](const CachedLabel& label) { return label.lastUsed == m_evaluations; });
    // With `labelKeep` at 300 and 120 rows drawn, `keep` is 300 and pruning starts at 601 labels;
    // with 400 drawn it is 400 and starts at 801. The slack of one more `keep` spares most
    // evaluations the work below.
    const qsizetype keep = std::max(labelKeep, drawn);
    if (m_labels.size() <= 2 * keep) return;
    std::vector<int> used;
    used.reserve(size_t(m_labels.size()));
    for (const CachedLabel& label : std::as_const(m_labels)) used.push_back(label.lastUsed);
    // The evaluation at which the newest `keep` labels start.
    const auto cut = used.end() - keep;
    // Afterwards `*cut` is the smallest of the `keep` largest evaluation numbers, without a full
    // sort. The early return above ensures there are more than `keep` values, so `cut` lies inside
    // the vector.
    std::nth_element(used.begin(), cut, used.end());
    const int oldestKept = *cut;
    // Many labels share one evaluation, so ties at the cut are counted out. For 9, 9, 8, 8, 8, 5,
    // 5 and a `keep` of 3, the cut is 8 with two values above it, which leaves room for one of the
    // three 8s.
    qsizetype keepAtCut = keep - qsizetype(std::count_if(cut, used.end(), [oldestKept](int e) { return e > oldestKept; }));
    for (auto it = m_labels.begin(); it != m_labels.end();) {
        // The counter goes down only for labels exactly at the cut, because newer ones end the
        // test before reaching it. `erase` returns the next iterator, which keeps the loop valid.
        const bool keep = it->lastUsed > oldestKept || (it->lastUsed == oldestKept && keepAtCut-- > 0);
        it = keep ? std::next(it) : m_labels.erase(it);
    }
}

void MacSessionOrganizer::appendGrouped(QList<MacSessionOrganizerItem>& items, const QString& block,
                                        const QList<OrganizedSession>& rows,
                                        const QList<SessionOrganizer::DateGroup>& dateGroups) const
{
    const QList<Group> groups = groupsFor(rows, dateGroups);
    // No groups means a sort that has none, and the rows are listed flat in the order given.
    if (groups.isEmpty()) {
        for (const OrganizedSession& row : rows) appendRow(items, row, false, 0, 0);
        return;
    }
    for (const Group& g : groups) {
        MacSessionOrganizerItem header;
        header.kind = MacSessionOrganizerItem::Kind::groupHeader;
        // The block is part of the item id because the same group can occur in both blocks, and
        // its two headers need different ids. `groupID` leaves the block out, as the collapsed set
        // does.
        header.id = QStringLiteral("group:") + block + QLatin1Char(':') + g.id;
        header.text = g.title;
        // Counted before the collapse test, so a closed group still tells how many rows it holds.
        header.count = int(g.rows.size());
        header.groupID = g.id;
        header.collapsed = m_collapsed.contains(g.id);
        items.append(header);
        if (header.collapsed) continue;
        // The machine sections: a live session's row carries its access buttons.
        const bool sections = m_sort == RailSortMode::machine;
        const std::optional<MachineID> here = sections ? MachineRegistrySnapshot::thisMachineID() : std::nullopt;
        for (const OrganizedSession& row : g.rows) {
            appendRow(items, row, false, 0, 0);
            if (!sections) continue;
            const MachineID& machine = row.session.machine;
            // A row is local when its machine is `MachineID::mac()` or the registry's id for this
            // machine. Without a registry id only the first test can match.
            const bool local = machine.rawValue == MachineID::mac().rawValue || (here && here->rawValue == machine.rawValue);
            // `appendRow` has just added this row's item, so it is the last one.
            items.last().access = MacSessionAccessButtons::forRow(row.session, local);
        }
    }
}

void MacSessionOrganizer::refresh()
{
    // Must come before any label is drawn: `labelFor` stamps labels with this number, and
    // `pruneLabels` uses it to tell which ones were drawn now.
    ++m_evaluations;
    // Machine names are read once per evaluation.
    m_machineLooks.clear();
    // A given pinned order wins even when it is an empty list; the entries are asked only when
    // none was given.
    const QStringList pinnedOrder = m_pinnedOrder ? *m_pinnedOrder : SessionOrganizationEntries::pinnedOrder(m_entries);
    const SessionOrganizerFilter filter = effectiveFilter();
    // Let go of the last projection first: a reload that only patches a few
    // rows then changes the cache's lists in place instead of copying them.
    m_projection = SessionOrganizerPlacement{};
    m_projection = m_cache.resolvePlacement(m_rows, m_entries, filter, pinnedOrder, m_pinnedManual, m_parts.now(),
                                             m_parts.zone);
    const SessionOrganizerPlacement& p = m_projection;
    using Kind = MacSessionOrganizerItem::Kind;
    const auto line = [](Kind kind, QString id, QString text) {
        MacSessionOrganizerItem item;
        item.kind = kind;
        item.id = std::move(id);
        item.text = std::move(text);
        return item;
    };
    QList<MacSessionOrganizerItem> items;
    // At most the pinned rows, 150 rows and a line per group are drawn.
    items.reserve(p.pinned.size() + std::min(p.recentCount(), recentLimit) + p.agentGroups.size() * 2 + 64
                  + p.visibleAgents.size());
    items.append(line(Kind::header, QStringLiteral("header"),
                      SessionCollections::title(filter.collection).toUpper() + QStringLiteral(" · ")
                          + QString::number(p.visibleCount)));
    // A `QMap` iterates in key order, so the error lines keep a steady order between evaluations.
    for (auto it = m_searchErrors.constBegin(); it != m_searchErrors.constEnd(); ++it)
        items.append(line(Kind::searchError, QStringLiteral("search-error:") + it.key(), it.key() + QStringLiteral(": ") + it.value()));
    if (m_organizationError)
        items.append(line(Kind::organizationError, QStringLiteral("organization-error"),
                          QStringLiteral("Organization unavailable: ") + *m_organizationError));
    if (p.visibleCount == 0) {
        QString text = QStringLiteral("No matching conversations.");
        if (filter.collection == SessionCollection::agents)
            text = QStringLiteral("No identified agents. Use a conversation's Organize menu to classify an older agent; names never classify.");
        else if (filter.collection == SessionCollection::archived)
            text = QStringLiteral("Nothing archived. History is always kept.");
        items.append(line(Kind::emptyLine, QStringLiteral("empty"), text));
    }
    QList<OrganizedSession> prefetchRows;
    if (filter.collection == SessionCollection::agents) {
        for (const SessionOrganizer::AgentGroup& g : p.agentGroups) {
            items.append(line(Kind::agentLabel, QStringLiteral("agent:") + g.id, g.label));
            for (const OrganizedSession& row : g.rows) appendRow(items, row, false, 0, 0);
        }
        prefetchRows = p.visibleAgents;
    } else {
        // Stored even when empty, so that later moves don't work on rows that are no longer
        // pinned.
        m_livePinned = p.pinned;
        if (!p.pinned.isEmpty()) {
            items.append(line(Kind::blockTitle, QStringLiteral("pinned-title"),
                              QStringLiteral("Pinned · ") + QString::number(p.pinned.size())));
            // Manual order draws the pinned rows flat, since a position in the whole list is what
            // decides how a row can move. Otherwise they are grouped like the sessions block and
            // can't be moved.
            if (m_pinnedManual) {
                const int count = int(p.pinned.size());
                for (int i = 0; i < count; ++i) appendRow(items, p.pinned.at(i), true, i, count);
            } else {
                appendGrouped(items, QStringLiteral("pinned"), p.pinned, p.pinnedDateGroups);
            }
        }
        const QList<OrganizedSession> shown = p.recentRows(recentLimit);
        // The title and the narrowing line count all recent rows, not just those drawn. With 200
        // rows the title says 200, at most 150 are listed and the last line names 200 again; with
        // exactly 150 there is no such line.
        if (p.recentCount() > 0) {
            items.append(line(Kind::blockTitle, QStringLiteral("sessions-title"),
                              QStringLiteral("Sessions · ") + QString::number(p.recentCount())));
            appendGrouped(items, QStringLiteral("recent"), shown, p.recentDateGroups);
            if (p.recentCount() > recentLimit)
                items.append(line(Kind::narrowing, QStringLiteral("narrowing"),
                                  QStringLiteral("Search or filter to narrow ") + QString::number(p.recentCount())
                                      + QStringLiteral(" sessions.")));
        }
        // Taken from the projection and not from the items, so live rows inside collapsed groups
        // are prefetched too.
        prefetchRows = p.pinned + shown;
    }
    m_model.setItems(std::move(items));
    // Runs after the items are built, when the labels in use carry this evaluation's number and
    // the items hold their own copies.
    pruneLabels();

    QList<ContinuityStore::Pair> pairs = uniqueLivePairs(prefetchRows);
    QStringList texts;
    for (const ContinuityStore::Pair& pair : pairs) texts.append(pair.first + QLatin1Char('|') + pair.second);
    const QString key = texts.join(QLatin1Char(','));
    // The joined text is compared, for example "a|x,b|y", so the same pairs in another order count
    // as a change. When the last live row goes, the empty key is stored without a signal, and its
    // return is announced again.
    if (key != m_prefetchKey) {
        // Key and pairs are stored before the signal, so a slot that reads them sees the new ones,
        // and a `refresh` from within it doesn't announce the same pairs twice.
        m_prefetchKey = key;
        m_prefetchPairs = pairs;
        if (!pairs.isEmpty()) Q_EMIT prefetchRequested(pairs);
    }
}

} // namespace tolvane
