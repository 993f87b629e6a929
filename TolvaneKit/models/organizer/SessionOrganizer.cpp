/*
 * Joins session rows with the server's organisation entries and turns the result into what a list
 * shows. `organize` makes the joined rows, `filter` selects and orders them with the pinned ones
 * first, and the group functions split them by day or by parent. The pin functions work out a new
 * order after a move and merge it with pinned sessions that are out of view. Nothing here keeps
 * state between calls: each function returns new values and leaves its inputs as they were.
 */
#include "TolvaneKit/models/organizer/SessionOrganizer.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SessionKeys.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tolvane::SessionOrganizer {

namespace {

/// A session key, "machine|cli|id", held as views of its three parts (in
/// the rows and entries of one call) and hashed and compared as the joined
/// text would be, without making it.
struct OrganizerJoinKey {
    QStringView machine;
    QStringView cli;
    QStringView id;

    // The 2 counts the two bars between the parts.
    qsizetype joinedSize() const { return machine.size() + cli.size() + id.size() + 2; }
    // Walks the parts, taking off each length and bar passed. For "a", "b", "c" (joined "a|b|c"),
    // index 3 becomes 2 after the machine, 1 after the first bar and 0 after the cli, which is the
    // second bar. The index must be below `joinedSize()`.
    QChar joinedAt(qsizetype i) const
    {
        if (i < machine.size()) return machine.at(i);
        i -= machine.size();
        if (i == 0) return QLatin1Char('|');
        i -= 1;
        if (i < cli.size()) return cli.at(i);
        i -= cli.size();
        if (i == 0) return QLatin1Char('|');
        return id.at(i - 1);
    }

    friend bool operator==(const OrganizerJoinKey& a, const OrganizerJoinKey& b)
    {
        // Parts of the same lengths: the joined texts are equal exactly when the parts are.
        if (a.machine.size() == b.machine.size() && a.cli.size() == b.cli.size())
            return a.id == b.id && a.cli == b.cli && a.machine == b.machine;
        // Otherwise (a part holding "|") the joined texts decide.
        if (a.joinedSize() != b.joinedSize()) return false;
        // Machine "a|b" with cli "c" and machine "a" with cli "b|c" both join to "a|b|c|" plus the
        // id, so with equal ids they are one key.
        for (qsizetype i = 0; i < a.joinedSize(); ++i)
            if (a.joinedAt(i) != b.joinedAt(i)) return false;
        return true;
    }
};

/// The joined text's part after its last "|", which lies in the id however
/// the text splits: equal joined texts hash alike.
size_t qHash(const OrganizerJoinKey& key, size_t seed = 0)
{
    // Hashing the whole id would break this: "a", "b", "c|d" and "a|b", "c", "d" are equal keys
    // with different ids, and both must hash "d".
    const qsizetype bar = key.id.lastIndexOf(QLatin1Char('|'));
    return qHash(bar < 0 ? key.id : key.id.sliced(bar + 1), seed);
}

OrganizerJoinKey organizerJoinKey(const SessionOrganizationEntry& entry)
{
    // Static because the returned key only views this text, which must outlive the call. It has to
    // match the machine that `orgKey` fills in.
    static constexpr char16_t server[] = u"server"; // SessionKeys::serverMachine
    return OrganizerJoinKey{entry.machine ? QStringView(*entry.machine) : QStringView(server), entry.cli, entry.id};
}

/// The first `count` characters (whole code points) of a text.
QString firstCharacters(const QString& text, qsizetype count)
{
    // Counts UTF-16 units while `taken` counts characters. For a letter, an emoji stored as a
    // surrogate pair and another letter, a count of 2 gives 3 units, so the pair is not cut. A
    // lone surrogate counts as one character.
    qsizetype units = 0;
    for (qsizetype taken = 0; taken < count && units < text.size(); ++taken) {
        if (text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate())
            units += 2;
        else
            units += 1;
    }
    return text.left(units);
}

SessionTagIdentity identityOf(const FleetSearchSession& s)
{
    return SessionTagIdentity{s.machine.rawValue, s.cli.rawValue, s.sessionID};
}

QList<SessionTagIdentity> identitiesOf(const QList<OrganizedSession>& rows)
{
    QList<SessionTagIdentity> out;
    out.reserve(rows.size());
    for (const OrganizedSession& row : rows) out.append(identityOf(row.session));
    return out;
}

} // namespace

// Makes a row for a session that is known only from its entry. The machine's name comes from the
// directory, or is the raw id when the directory lacks the machine.
FleetSearchSession rowFromArchivedEntry(const SessionOrganizationEntry& entry, const MachineDirectory& machines)
{
    FleetSearchSession::Fields f;
    f.machine = MachineID(entry.machine.value_or(QString(SessionKeys::serverMachine)));
    const auto registryRow = machines.rows.constFind(f.machine);
    f.machineName = registryRow != machines.rows.constEnd() ? registryRow->name : f.machine.rawValue;
    f.cli = CLIKind(entry.cli);
    f.cliName = f.cli.displayName();
    f.sessionID = entry.id;
    // Without a snapshot the title, time and type keep their defaults; `organize` calls this only
    // for entries that have one.
    if (entry.archivedSnapshot) {
        f.title = entry.archivedSnapshot->title.value_or(QString());
        f.modified = entry.archivedSnapshot->modified;
        f.type = entry.archivedSnapshot->type;
    }
    return FleetSearchSession(std::move(f));
}

QList<OrganizedSession> organize(const QList<FleetSearchSession>& rows, const QList<SessionOrganizationEntry>& entries,
                                 const MachineDirectory& machines)
{
    QList<OrganizedSession> out;
    // With no entries there is nothing to join or rebuild, so the rows are wrapped as they are.
    if (entries.isEmpty()) {
        out.reserve(rows.size());
        for (const FleetSearchSession& row : rows) out.emplaceBack(row);
        return out;
    }

    // Entries by session key (a later duplicate wins), keyed by views of
    // their parts: no key text is built for an entry or a row.
    QHash<OrganizerJoinKey, qsizetype> index;
    index.reserve(entries.size());
    qsizetype archived = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Inserting an equal key replaces the stored position, which is how the later duplicate
        // wins. The keys view texts inside `entries`, so that list must not change while the index
        // is in use.
        index.insert(organizerJoinKey(entries.at(i)), i);
        if (entries.at(i).archivedSnapshot) ++archived;
    }

    // Room for every row and every archived entry (at most that many are added).
    out.reserve(rows.size() + archived);
    // The index places a listed row joined: an archived entry whose session
    // is listed is not rebuilt (its key finds the same place).
    std::vector<bool> listed(archived > 0 ? size_t(entries.size()) : 0, false);
    // Every listed row gives exactly one result, in input order, whether or not an entry matches
    // it.
    for (const FleetSearchSession& row : rows) {
        const auto it = index.constFind(OrganizerJoinKey{row.machine.rawValue, row.cli.rawValue, row.sessionID});
        if (it == index.constEnd()) {
            out.emplaceBack(row);
            continue;
        }
        out.emplaceBack(row, SharedOptional<SessionOrganizationEntry>(entries.at(it.value())), true);
        if (archived > 0) listed[size_t(it.value())] = true;
    }
    // This return also guards the loop below, since `listed` has no elements when nothing is
    // archived.
    if (archived == 0) return out;
    for (const SessionOrganizationEntry& entry : entries) {
        if (!entry.archivedSnapshot) continue;
        // Goes through the index and not the entry's own position. If entries 0 and 2 share a key,
        // the index holds 2, a listed row marks place 2, and both entries are skipped.
        if (listed[size_t(index.value(organizerJoinKey(entry)))]) continue;
        out.emplaceBack(rowFromArchivedEntry(entry, machines), SharedOptional<SessionOrganizationEntry>(entry), false);
    }
    return out;
}

// Compares the parent's session key with each row's id and returns a copy of the first match; a
// parent outside `rows` gives none.
std::optional<OrganizedSession> parentSession(const OrganizedSession& row, const QList<OrganizedSession>& rows)
{
    const std::optional<ParentSessionReference> parent = row.parent();
    if (!parent || !parent->isKnown()) return std::nullopt;
    const QString key = parent->sessionKey();
    for (const OrganizedSession& candidate : rows)
        if (candidate.id() == key) return candidate;
    return std::nullopt;
}

PinRank pinRanks(const QStringList& pinnedOrder)
{
    PinRank ranks;
    ranks.reserve(pinnedOrder.size());
    // Ranks are positions in the list, so a repeated key leaves a gap: a, b, a, c gives a 0, b 1,
    // c 3. Only their order matters.
    for (qsizetype i = 0; i < pinnedOrder.size(); ++i)
        if (!ranks.contains(pinnedOrder.at(i))) ranks.insert(pinnedOrder.at(i), i);
    return ranks;
}

QList<OrganizedSession> filter(const QList<OrganizedSession>& rows, const SessionOrganizerFilter& f,
                               const QStringList& pinnedOrder, bool pinnedManual)
{
    // Takes a fresh context for each call; a caller with several lists can build one and use the
    // form below.
    return filter(rows, f, pinnedOrder, pinnedManual, RailSortContext::current());
}

QList<OrganizedSession> filter(const QList<OrganizedSession>& rows, const SessionOrganizerFilter& f,
                               const QStringList& pinnedOrder, bool pinnedManual, const RailSortContext& context)
{
    // Trimmed once here and handed to `keeps` for every row, so spaces around the query do not
    // count.
    const QString query = f.query.trimmed();
    QList<OrganizedSession> pinned;
    QList<OrganizedSession> rest;
    for (const OrganizedSession& row : rows) {
        if (!f.keeps(row, query)) continue;
        (row.isPinned() ? pinned : rest).append(row);
    }
    const PinRank ranks = pinRanks(pinnedOrder);
    RailSortModes::sort(f.sort, rest, ranks, context);
    // The manual order affects pinned rows only; the rest have already been sorted by the chosen
    // mode.
    if (pinnedManual) pinned = RailSortModes::pinnedManualOrder(std::move(pinned), ranks);
    else RailSortModes::sort(f.sort, pinned, ranks, context);
    // Pinned rows come first under every mode, because the two parts are sorted apart and then
    // joined.
    pinned.append(std::move(rest));
    return pinned;
}

QList<OrganizedSession> orderedPinned(const QList<OrganizedSession>& rows, const QStringList& order)
{
    const PinRank ranks = pinRanks(order);
    QList<OrganizedSession> out = rows;
    // Rows missing from `order` share the largest rank and so go last. The stable sort keeps them
    // in their incoming order.
    std::stable_sort(out.begin(), out.end(), [&](const OrganizedSession& a, const OrganizedSession& b) {
        return ranks.value(a.id(), RailSortModes::unranked) < ranks.value(b.id(), RailSortModes::unranked);
    });
    return out;
}

// Puts the new order of the visible rows into the full order without moving hidden pins. With
// current order A, B, C, D and visible order D, B, the slots of B and D take D and then B, giving
// A, D, C, B.
QList<SessionTagIdentity> mergedPinnedOrder(const QList<SessionOrganizationEntry>& entries,
                                            const QStringList& currentOrder,
                                            const QList<SessionTagIdentity>& visibleOrder)
{
    QHash<QString, SessionTagIdentity> pinned;
    for (const SessionOrganizationEntry& entry : entries) {
        if (!entry.isPinned()) continue;
        const QString key = entry.orgKey();
        if (pinned.contains(key)) continue;
        // The machine is filled in even for the home server, so a hidden pin is written with an
        // explicit machine.
        pinned.insert(key, SessionTagIdentity{entry.machine.value_or(QString(SessionKeys::serverMachine)), entry.cli,
                                              entry.id});
    }
    QSet<QString> visibleKeys;
    for (const SessionTagIdentity& identity : visibleOrder) visibleKeys.insert(identity.rowKey());

    QList<SessionTagIdentity> out;
    QSet<QString> placed;
    qsizetype cursor = 0;
    for (const QString& key : currentOrder) {
        if (visibleKeys.contains(key)) {
            // A visible key repeated in `currentOrder` can make more slots than there are visible
            // rows; the extra slots are dropped.
            if (cursor < visibleOrder.size()) {
                const SessionTagIdentity& next = visibleOrder.at(cursor++);
                placed.insert(next.rowKey());
                out.append(next);
            }
            continue;
        }
        const auto it = pinned.constFind(key);
        // A hidden key whose entry is no longer pinned is not found here and leaves the order.
        if (it != pinned.constEnd()) out.append(it.value());
    }
    // Visible rows that found no slot go to the end in their given order. Current order B with
    // visible order E, B puts E in B's slot and then adds B.
    for (const SessionTagIdentity& identity : visibleOrder)
        if (!placed.contains(identity.rowKey())) out.append(identity);
    return out;
}

// Moves one row by `step` places and returns the whole new order, or none when nothing can move: a
// zero step, an unknown row or a target outside the list.
std::optional<QList<SessionTagIdentity>> movedPinnedOrder(const QList<OrganizedSession>& visibleRows,
                                                          const QString& rowID, int step)
{
    if (step == 0 || visibleRows.isEmpty()) return std::nullopt;
    qsizetype position = -1;
    for (qsizetype i = 0; i < visibleRows.size(); ++i) {
        if (visibleRows.at(i).id() == rowID) {
            position = i;
            break;
        }
    }
    if (position < 0) return std::nullopt;
    // The target is not clamped. In four rows, position 2 with step 1 goes to 3, while step 2
    // gives 4 and is refused.
    const qsizetype target = position + step;
    if (target < 0 || target >= visibleRows.size()) return std::nullopt;
    QList<OrganizedSession> rows = visibleRows;
    rows.move(position, target);
    return identitiesOf(rows);
}

// Moves a set of rows together to the gap before index `to`, counted in the list before anything
// is taken out. The moved rows keep their relative order, and a drop in the same place returns the
// unchanged order, not none.
std::optional<QList<SessionTagIdentity>> movedPinnedOrder(const QList<OrganizedSession>& visibleRows,
                                                          const QSet<qsizetype>& from, qsizetype to)
{
    const qsizetype count = visibleRows.size();
    QList<qsizetype> offsets;
    // Offsets outside the list are ignored; the move fails only when none is left.
    for (qsizetype offset : from)
        if (offset >= 0 && offset < count) offsets.append(offset);
    if (offsets.isEmpty()) return std::nullopt;
    std::sort(offsets.begin(), offsets.end());
    // The row count itself is a valid gap, the one after the last row.
    const qsizetype destination = std::clamp<qsizetype>(to, 0, count);

    QList<OrganizedSession> moved;
    QList<OrganizedSession> remaining;
    qsizetype insertAt = 0;
    const QSet<qsizetype> chosen(offsets.begin(), offsets.end());
    for (qsizetype i = 0; i < count; ++i) {
        if (chosen.contains(i)) {
            moved.append(visibleRows.at(i));
        } else {
            // Turns the gap into an index among the remaining rows. For A, B, C, D, moving offset
            // 0 to gap 3 counts B and C, so `insertAt` is 2 and the result is B, C, A, D.
            if (i < destination) ++insertAt;
            remaining.append(visibleRows.at(i));
        }
    }
    QList<OrganizedSession> rows = remaining.mid(0, insertAt);
    rows.append(moved);
    rows.append(remaining.mid(insertAt));
    return identitiesOf(rows);
}

QString dateGroupID(double dayStartSeconds)
{
    // Whole seconds are printed as an integer plus ".0", so 86400 gives "date-86400.0" and never
    // an exponent. The bound keeps the conversion to qint64 in range.
    if (std::isfinite(dayStartSeconds) && std::floor(dayStartSeconds) == dayStartSeconds
        && std::fabs(dayStartSeconds) < 1e16)
        return QStringLiteral("date-") + QString::number(qint64(dayStartSeconds)) + QStringLiteral(".0");
    // Seventeen significant digits keep different doubles apart in the id.
    return QStringLiteral("date-") + QString::number(dayStartSeconds, 'g', 17);
}

QList<DateGroup> dateGroups(const QList<OrganizedSession>& rows, const QDateTime& now, const QTimeZone& zone,
                            const QLocale& locale)
{
    if (rows.isEmpty()) return {};
    const QDate today = now.toTimeZone(zone).date();
    const qint64 todayStart = today.startOfDay(zone).toSecsSinceEpoch();
    // Steps back by a calendar day and not by 86400 seconds, since a day with a clock change is
    // shorter or longer.
    const QDateTime yesterdayStart = today.addDays(-1).startOfDay(zone);
    const std::optional<qint64> yesterday =
        yesterdayStart.isValid() ? std::optional<qint64>(yesterdayStart.toSecsSinceEpoch()) : std::nullopt;

    QList<DateGroup> groups;
    QHash<qint64, qsizetype> byDay;
    QList<OrganizedSession> undated;
    for (const OrganizedSession& row : rows) {
        const std::optional<double> seconds = row.session.cachedActivitySeconds();
        std::optional<qint64> ms;
        // Rounds down so that times before 1970 stay in their own day: -0.0005 seconds becomes -1
        // millisecond, not 0.
        if (seconds && std::isfinite(*seconds)) ms = json::toInt64(std::floor(*seconds * 1000.0));
        if (!ms) {
            undated.append(row);
            continue;
        }
        const QDate day = QDateTime::fromMSecsSinceEpoch(*ms, zone).date();
        const QDateTime start = day.startOfDay(zone);
        if (!start.isValid()) {
            undated.append(row);
            continue;
        }
        const qint64 startSeconds = start.toSecsSinceEpoch();
        // Days are matched by their start second in `zone`, so rows of one day join the same group
        // even when they are not adjacent.
        const auto it = byDay.constFind(startSeconds);
        if (it != byDay.constEnd()) {
            groups[it.value()].rows.append(row);
            continue;
        }
        DateGroup group;
        group.id = dateGroupID(double(startSeconds));
        if (startSeconds == todayStart) group.title = QStringLiteral("Today");
        else if (yesterday && startSeconds == *yesterday) group.title = QStringLiteral("Yesterday");
        else group.title = locale.toString(day, QStringLiteral("MMM d, yyyy"));
        group.rows.append(row);
        group.sortKey = double(startSeconds);
        // The size before the append is the index the new group will get.
        byDay.insert(startSeconds, groups.size());
        groups.append(std::move(group));
    }
    // Newest day first. Sorting moves the groups, so the indexes in `byDay` no longer hold after
    // this line.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const DateGroup& a, const DateGroup& b) { return a.sortKey > b.sortKey; });
    // Added after the sort so it stays last; its sort key of minus infinity agrees with that
    // place.
    if (!undated.isEmpty())
        groups.append(DateGroup{QStringLiteral("date-unknown"), QStringLiteral("Unknown date"), undated,
                                -std::numeric_limits<double>::infinity()});
    return groups;
}

// Groups rows by mission if they have one, else by known parent, else in one shared group. Groups
// appear in the order of their first row, and rows keep their incoming order.
QList<AgentGroup> agentGroups(const QList<OrganizedSession>& rows, const SessionOrganizerLookup& lookup)
{
    QList<AgentGroup> groups;
    QHash<QString, qsizetype> byKey;
    for (const OrganizedSession& row : rows) {
        QString key;
        QString label;
        const std::optional<QString> mission = row.entry ? row.entry->missionId : std::nullopt;
        if (mission && !mission->isEmpty()) {
            // The key holds the whole mission id and the label only its first 12 characters, so
            // two groups may show the same label and still be separate.
            key = QStringLiteral("mission:") + *mission;
            label = QStringLiteral("Mission ") + firstCharacters(*mission, 12);
        } else {
            const std::optional<ParentSessionReference> parent = row.parent();
            if (!parent || !parent->isKnown()) {
                key = QStringLiteral("unknown");
                label = QStringLiteral("Older agents \u00B7 Parent unknown");
            } else {
                key = parent->sessionKey();
                // The parent's title is used when the lookup finds its row; otherwise the label
                // falls back to the machine and a shortened id. The group key is the same either
                // way.
                if (const OrganizedSession* parentRow = lookup.parentSession(row))
                    label = QStringLiteral("Main: ") + parentRow->session.displayTitle();
                else
                    label = QStringLiteral("Main session \u00B7 ")
                            + parent->machine.value_or(QString(SessionKeys::serverMachine))
                            + QStringLiteral(" \u00B7 ") + firstCharacters(parent->id, 12);
            }
        }
        const auto it = byKey.constFind(key);
        // A group keeps the label made for its first row; labels worked out for later rows are
        // dropped.
        if (it != byKey.constEnd()) {
            groups[it.value()].rows.append(row);
            continue;
        }
        byKey.insert(key, groups.size());
        groups.append(AgentGroup{key, label, {row}});
    }
    return groups;
}

QList<AgentGroup> agentGroups(const QList<OrganizedSession>& rows, const QList<OrganizedSession>& all)
{
    // Built from `all` and not `rows`, so a parent that is missing from the grouped rows can still
    // give its title.
    const SessionOrganizerLookup lookup(all);
    return agentGroups(rows, lookup);
}

} // namespace tolvane::SessionOrganizer
