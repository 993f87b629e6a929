/*
 * Orders the rail's sessions by the chosen mode and handles how that mode is stored. For a sort,
 * rowFacts takes each row's key and timestamp, keyed adds what the mode compares, and
 * sortPositions orders row positions, which sort then uses to move the rows. All modes end in the
 * same tie-break on pin rank and key, so the result does not hang on input order while keys
 * differ. Pinned rows in manual order have their own sort, which ignores the mode. migrate carries
 * older stored settings into the key whose text fromStored interprets.
 */
#include "TolvaneKit/models/organizer/RailSortMode.h"

#include "TolvaneKit/core/Preferences.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tolvane {

RailSortContext::RailSortContext(const QList<MachineID>& machineOrder, const QLocale& locale)
    : m_collator(std::make_shared<QCollator>(locale))
{
    // Titles that differ in case alone, such as "Build" and "build", compare equal and are left to
    // the tie-break.
    m_collator->setCaseSensitivity(Qt::CaseInsensitive);
    m_machineRank.reserve(machineOrder.size());
    // The first place of a repeated machine wins. The order a, b, a, c gives ranks 0, 1 and 3; the
    // gap is harmless because ranks are only compared.
    for (qsizetype i = 0; i < machineOrder.size(); ++i)
        if (!m_machineRank.contains(machineOrder.at(i).rawValue)) m_machineRank.insert(machineOrder.at(i).rawValue, i);
}

qsizetype RailSortContext::machineRank(const MachineID& machine) const
{
    // Machines outside the order share one rank, so among themselves they are sorted by date and
    // not grouped by machine.
    return m_machineRank.value(machine.rawValue, RailSortModes::unranked);
}

int RailSortContext::compareNames(const QString& a, const QString& b) const
{
    return m_collator->compare(a, b);
}

namespace RailSortModes {

namespace {

/// One row with everything its comparisons read, computed once per sort.
/// The key points into the row's facts, which outlive the sort.
struct Keyed {
    // The row's position in the full list, which sortPositions writes back after sorting; the
    // comparisons do not read it.
    qsizetype index = 0;
    const QString* key = nullptr;
    double timestamp = -std::numeric_limits<double>::infinity();
    qsizetype pinRank = unranked;
    qsizetype machineRank = unranked;
    bool live = false;
    QString title;
};

// Gathers the sort values of one row. The result borrows facts.key by address, so facts must stay
// alive and in place as long as the result is used.
Keyed keyed(RailSortMode mode, const OrganizedSession& row, const RowFacts& facts, qsizetype index,
            const PinRank& pinRank, const RailSortContext& context)
{
    Keyed k;
    k.index = index;
    k.key = &facts.key;
    k.timestamp = facts.timestamp;
    k.pinRank = pinRank.isEmpty() ? unranked : pinRank.value(facts.key, unranked);
    k.live = row.session.live;
    // Machine rank and title are fetched just for the mode that compares them; in other modes they
    // keep their defaults and go unread.
    if (mode == RailSortMode::machine) k.machineRank = context.machineRank(row.session.machine);
    if (mode == RailSortMode::name) k.title = row.session.displayTitle();
    return k;
}

// Last resort for rows the mode finds equal: lower pin rank first, then the key in scalar order,
// which does not depend on the locale.
bool tieBreak(const Keyed& a, const Keyed& b)
{
    if (a.pinRank != b.pinRank) return a.pinRank < b.pinRank;
    return scalarLess(*a.key, *b.key);
}

bool byDate(const Keyed& a, const Keyed& b)
{
    // Newest first. A NaN here would differ from every value yet be greater than none, which
    // breaks the ordering std::stable_sort requires; rowFacts replaces NaN beforehand.
    if (a.timestamp != b.timestamp) return a.timestamp > b.timestamp;
    return tieBreak(a, b);
}

bool keyedLess(RailSortMode mode, const Keyed& a, const Keyed& b, const RailSortContext& context)
{
    switch (mode) {
    case RailSortMode::date: return byDate(a, b);
    case RailSortMode::activity:
        // The two differ, so a.live alone tells whether a is the live one and goes first.
        if (a.live != b.live) return a.live;
        return byDate(a, b);
    case RailSortMode::machine:
        if (a.machineRank != b.machineRank) return a.machineRank < b.machineRank;
        return byDate(a, b);
    case RailSortMode::name: {
        const int c = context.compareNames(a.title, b.title);
        if (c != 0) return c < 0;
        return tieBreak(a, b);
    }
    }
    return false;
}

ushort scalarOrderUnit(ushort unit)
{
    // Surrogates (0xD800-0xDFFF) stand for scalars above 0xFFFF: move them
    // above every other unit so UTF-16 order becomes scalar order.
    if (unit >= 0xE000) return ushort(unit - 0x800);
    // U+1F600 starts with unit 0xD83D, which becomes 0xF83D, while U+FF5E drops from 0xFF5E to
    // 0xF75E and so sorts first, as its scalar is smaller. The two shifted ranges swap places
    // without overlapping, so different units stay different.
    if (unit >= 0xD800) return ushort(unit + 0x2000);
    return unit;
}

} // namespace

bool scalarLess(const QString& a, const QString& b)
{
    // The first differing unit decides; if there is none within the shorter text, the shorter goes
    // first, so "ab" comes before "abc".
    const qsizetype n = std::min(a.size(), b.size());
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const ushort ua = pa[i].unicode();
        const ushort ub = pb[i].unicode();
        if (ua != ub) return scalarOrderUnit(ua) < scalarOrderUnit(ub);
    }
    return a.size() < b.size();
}

QString toString(RailSortMode mode)
{
    switch (mode) {
    case RailSortMode::date: return QStringLiteral("date");
    case RailSortMode::activity: return QStringLiteral("activity");
    case RailSortMode::machine: return QStringLiteral("machine");
    case RailSortMode::name: return QStringLiteral("name");
    }
    return {};
}

std::optional<RailSortMode> fromString(const QString& raw)
{
    // Goes by allCases, so a mode missing from that list could be stored but not read back.
    for (RailSortMode mode : allCases())
        if (toString(mode) == raw) return mode;
    return std::nullopt;
}

QString title(RailSortMode mode)
{
    switch (mode) {
    case RailSortMode::date: return QStringLiteral("Date \u00B7 Last used");
    case RailSortMode::activity: return QStringLiteral("Activity \u00B7 Live first");
    case RailSortMode::machine: return QStringLiteral("Machine \u00B7 Grouped");
    case RailSortMode::name: return QStringLiteral("Name \u00B7 A\u2013Z");
    }
    return {};
}

QList<RailSortMode> allCases()
{
    return {RailSortMode::date, RailSortMode::activity, RailSortMode::machine, RailSortMode::name};
}

RailSortMode fromStored(const std::optional<QString>& stored)
{
    // Both a missing setting and an unrecognised text fall back to date.
    if (!stored) return RailSortMode::date;
    return fromString(*stored).value_or(RailSortMode::date);
}

QString storageKey()
{
    return QStringLiteral("rail.sort");
}

QString pinnedManualKey()
{
    return QStringLiteral("rail.pinned.manual");
}

QStringList legacyKeys()
{
    return {QStringLiteral("rail.pinned.sort.v2"), QStringLiteral("mac.rail.pinned.sort.v2")};
}

// Moves the older setting to storageKey, then drops the old keys. Running it again finds no older
// value and writes nothing.
void migrate(Preferences& defaults)
{
    std::optional<QString> legacy;
    for (const QString& key : legacyKeys()) {
        // The first older key that holds a value wins, in the order of legacyKeys.
        if (legacy) break;
        legacy = defaults.string(key);
    }
    // An existing value under the current key is kept, even one fromString does not know. "custom"
    // is not carried over: nothing is written, and fromStored then yields date.
    if (!defaults.string(storageKey()) && legacy && *legacy != QLatin1String("custom")) {
        const bool kept = *legacy == QLatin1String("activity") || *legacy == QLatin1String("machine")
                          || *legacy == QLatin1String("name");
        // Older values other than the three kept ones, unknown texts included, become "date".
        defaults.setValue(storageKey(), kept ? *legacy : QStringLiteral("date"));
    }
    for (const QString& key : legacyKeys()) defaults.remove(key);
}

bool readPinnedManual(const Preferences& defaults)
{
    return defaults.boolean(pinnedManualKey(), false);
}

QList<MachineID> machineOrder(const QList<MachineID>& registryOrder, const QList<MachineID>& including)
{
    QSet<QString> known;
    for (const MachineID& id : registryOrder) known.insert(id.rawValue);
    QStringList extra;
    for (const MachineID& id : including) {
        if (known.contains(id.rawValue)) continue;
        // Marking the id as known also drops repeats within the extras. Registry b with extras c,
        // b, a, c gives b, a, c.
        known.insert(id.rawValue);
        extra.append(id.rawValue);
    }
    // Sorted so that the place of unregistered machines does not depend on the order in which they
    // were passed in.
    std::sort(extra.begin(), extra.end(), scalarLess);
    QList<MachineID> out = registryOrder;
    for (const QString& raw : extra) out.append(MachineID(raw));
    return out;
}

RowFacts rowFacts(const OrganizedSession& row)
{
    RowFacts facts;
    facts.key = row.id();
    const double ts = row.session.activityTimestamp();
    // Minus infinity puts a row without a usable time after all dated rows and still compares
    // consistently.
    facts.timestamp = std::isnan(ts) ? -std::numeric_limits<double>::infinity() : ts;
    return facts;
}

bool inOrder(RailSortMode mode, const OrganizedSession& a, const OrganizedSession& b, const PinRank& pinRank,
             const RailSortContext& context)
{
    const RowFacts fa = rowFacts(a);
    const RowFacts fb = rowFacts(b);
    // Both facts are locals that outlive this expression, as the borrowed keys need. The indexes 0
    // and 1 are fillers, since no comparison reads them.
    return keyedLess(mode, keyed(mode, a, fa, 0, pinRank, context), keyed(mode, b, fb, 1, pinRank, context), context);
}

// Sorts positions in place and leaves rows where they are. The positions may cover just some of
// the rows, but each must be a valid index into both rows and facts, because facts are looked up
// by row position and not by place in the list.
void sortPositions(RailSortMode mode, std::vector<qsizetype>& positions, const QList<OrganizedSession>& rows,
                   const std::vector<RowFacts>& facts, const PinRank& pinRank, const RailSortContext& context)
{
    if (positions.size() < 2) return;
    std::vector<Keyed> keys;
    keys.reserve(positions.size());
    for (const qsizetype at : positions)
        keys.push_back(keyed(mode, rows.at(at), facts[size_t(at)], at, pinRank, context));
    // The values were computed once per row above, so the comparisons do not rebuild titles or
    // look up ranks again. Being stable, the sort keeps the given order for rows that tie in
    // everything.
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const Keyed& a, const Keyed& b) { return keyedLess(mode, a, b, context); });
    for (size_t i = 0; i < keys.size(); ++i) positions[i] = keys[i].index;
}

void sort(RailSortMode mode, QList<OrganizedSession>& rows, const PinRank& pinRank, const RailSortContext& context)
{
    if (rows.size() < 2) return;
    std::vector<RowFacts> facts;
    facts.reserve(size_t(rows.size()));
    std::vector<qsizetype> positions;
    positions.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        facts.push_back(rowFacts(rows.at(i)));
        positions.push_back(i);
    }
    // facts is complete by now, so the addresses taken inside this call are not upset by the
    // vector growing.
    sortPositions(mode, positions, rows, facts, pinRank, context);
    QList<OrganizedSession> sorted;
    sorted.reserve(rows.size());
    // Each position occurs exactly once, so no row is moved from twice.
    for (const qsizetype at : positions) sorted.append(std::move(rows[at]));
    rows = std::move(sorted);
}

// Puts pinned rows in their manual order: by pin rank, then latest pin text, then key. It works on
// its own copy of the list, which is why the rows can be moved out at the end.
QList<OrganizedSession> pinnedManualOrder(QList<OrganizedSession> rows, const PinRank& pinRank)
{
    struct Manual {
        qsizetype index;
        QString key;
        qsizetype rank;
        QString pinnedAt;
    };
    std::vector<Manual> keys;
    keys.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const OrganizedSession& row = rows.at(i);
        Manual m{i, row.id(), unranked, {}};
        m.rank = pinRank.value(m.key, unranked);
        // Rows without an entry or pin time keep an empty text, which sorts after every filled one
        // of the same rank.
        if (row.entry && row.entry->pinnedAt) m.pinnedAt = *row.entry->pinnedAt;
        keys.push_back(std::move(m));
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Manual& a, const Manual& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        // The arguments are swapped to get descending order. The times are compared as text, so
        // "2" would come before "10".
        if (a.pinnedAt != b.pinnedAt) return scalarLess(b.pinnedAt, a.pinnedAt);
        return scalarLess(a.key, b.key);
    });
    QList<OrganizedSession> sorted;
    sorted.reserve(rows.size());
    for (const Manual& m : keys) sorted.append(std::move(rows[m.index]));
    return sorted;
}

} // namespace RailSortModes
} // namespace tolvane
