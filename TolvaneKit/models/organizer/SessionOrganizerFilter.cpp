/*
 * Decides whether one organised row stays in the rail's view, and runs text searches over many
 * rows cheaply. A row first passes the checks on type, archive state, machine, CLI, scope and
 * status, and the query is tried last. For repeated searches a row's fields are folded into one
 * text and the query is folded the same way, so a match is one plain substring search. Where
 * either side cannot be folded, the query goes back to the row's own predicate, so both paths must
 * give the same verdict. The enum helpers map collections and statuses to ids and titles, and
 * parse ids by going through `allCases()`.
 */
#include "TolvaneKit/models/organizer/SessionOrganizerFilter.h"

namespace tolvane {

QString SessionCollections::toString(SessionCollection collection)
{
    // There is no default label, so a compiler can warn about an unhandled enumerator. A value
    // outside the enum falls through to the empty string.
    switch (collection) {
    case SessionCollection::conversations: return QStringLiteral("conversations");
    case SessionCollection::agents: return QStringLiteral("agents");
    case SessionCollection::archived: return QStringLiteral("archived");
    case SessionCollection::machines: return QStringLiteral("machines");
    }
    return {};
}

std::optional<SessionCollection> SessionCollections::fromString(const QString& raw)
{
    // Parsing compares with each `toString` result, exactly and with case: "agents" parses,
    // "Agents" gives none. An enumerator left out of `allCases()` would have an id that never
    // parses back.
    for (SessionCollection c : allCases())
        if (toString(c) == raw) return c;
    return std::nullopt;
}

QString SessionCollections::title(SessionCollection collection)
{
    switch (collection) {
    case SessionCollection::conversations: return QStringLiteral("Conversations");
    case SessionCollection::agents: return QStringLiteral("Agents");
    case SessionCollection::archived: return QStringLiteral("Archived");
    case SessionCollection::machines: return QStringLiteral("Machines");
    }
    return {};
}

QList<SessionCollection> SessionCollections::allCases()
{
    return {SessionCollection::conversations, SessionCollection::agents, SessionCollection::archived,
            SessionCollection::machines};
}

QString SessionOrganizerStatuses::toString(SessionOrganizerStatus status)
{
    switch (status) {
    case SessionOrganizerStatus::all: return QStringLiteral("all");
    case SessionOrganizerStatus::live: return QStringLiteral("live");
    case SessionOrganizerStatus::working: return QStringLiteral("working");
    case SessionOrganizerStatus::idle: return QStringLiteral("idle");
    case SessionOrganizerStatus::notLive: return QStringLiteral("not-live");
    case SessionOrganizerStatus::archived: return QStringLiteral("archived");
    }
    return {};
}

std::optional<SessionOrganizerStatus> SessionOrganizerStatuses::fromString(const QString& raw)
{
    for (SessionOrganizerStatus s : allCases())
        if (toString(s) == raw) return s;
    return std::nullopt;
}

QString SessionOrganizerStatuses::title(SessionOrganizerStatus status)
{
    switch (status) {
    case SessionOrganizerStatus::all: return QStringLiteral("All");
    case SessionOrganizerStatus::live: return QStringLiteral("Live");
    case SessionOrganizerStatus::working: return QStringLiteral("Working");
    case SessionOrganizerStatus::idle: return QStringLiteral("Idle");
    // The title differs from the id here: "not-live" is what `fromString` accepts, "Saved" is only
    // shown.
    case SessionOrganizerStatus::notLive: return QStringLiteral("Saved");
    case SessionOrganizerStatus::archived: return QStringLiteral("Archived");
    }
    return {};
}

QList<SessionOrganizerStatus> SessionOrganizerStatuses::allCases()
{
    return {SessionOrganizerStatus::all,     SessionOrganizerStatus::live,    SessionOrganizerStatus::working,
            SessionOrganizerStatus::idle,    SessionOrganizerStatus::notLive, SessionOrganizerStatus::archived};
}

namespace {
// A live session without an activity is in neither state, so it passes the `live` status but fails
// both `working` and `idle`.
bool liveWith(const FleetSearchSession& s, SessionActivity::State state)
{
    return s.live && s.activity && s.activity->state == state;
}
} // namespace

bool SessionOrganizerFilter::keeps(const OrganizedSession& row, const QString& trimmedQuery) const
{
    return keepsApartFromQuery(row) && row.session.matchesTrimmed(trimmedQuery, FleetSearchScope::all);
}

bool SessionOrganizerFilter::keepsApartFromQuery(const OrganizedSession& row) const
{
    const FleetSearchSession& s = row.session;
    // A session without a type counts as a main session in all the checks below.
    const SessionType type = s.type.value_or(SessionType::main);
    // The flag outranks `types`: while it is off, a worker is dropped even if `types` contains it.
    // The agents collection drops main sessions further down, so it needs the flag on to keep an
    // unarchived row.
    if (!includeWorkersAndAutomation && type != SessionType::main) return false;
    if (!types.contains(type)) return false;

    // Either the status or the collection is enough to ask for archived rows. The agents check
    // sits in the other branch, so the status `archived` within the agents collection also keeps
    // archived main sessions.
    if (status == SessionOrganizerStatus::archived || collection == SessionCollection::archived) {
        if (!row.isArchived()) return false;
    } else {
        if (row.isArchived()) return false;
        if (collection == SessionCollection::agents && type == SessionType::main) return false;
    }

    if (machine && s.machine != *machine) return false;
    if (cli && s.cli != *cli) return false;

    switch (scope) {
    case FleetSearchScope::all: break;
    case FleetSearchScope::live:
        if (!s.live) return false;
        break;
    case FleetSearchScope::notLive:
        // Being not live is not enough: a row outside the catalog is dropped too. The `notLive`
        // status below applies the same test.
        if (!row.inCatalog || s.live) return false;
        break;
    }

    // Scope and status both have to hold, so scope `live` with status `notLive` keeps nothing.
    switch (status) {
    case SessionOrganizerStatus::all:
    case SessionOrganizerStatus::archived: break;
    case SessionOrganizerStatus::live:
        if (!s.live) return false;
        break;
    case SessionOrganizerStatus::working:
        if (!liveWith(s, SessionActivity::State::working)) return false;
        break;
    case SessionOrganizerStatus::idle:
        if (!liveWith(s, SessionActivity::State::idle)) return false;
        break;
    case SessionOrganizerStatus::notLive:
        if (!row.inCatalog || s.live) return false;
        break;
    }

    return true;
}

namespace {

/// Between two searched texts: a query without it cannot match across two.
constexpr char16_t searchTextSeparator = u'\0';

/// Appends the folded units of `text`; false when it holds a surrogate (or
/// a unit that would fold outside one unit).
bool appendSearchFolded(QString& out, QStringView text)
{
    // On failure `out` keeps the units appended so far, so a caller has to discard it.
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (QChar::isSurrogate(unit)) return false;
        if (unit < 0x80) {
            // ASCII is folded without a table lookup: 'A' is 0x41 and becomes 0x61, 'a'.
            out.append(QChar(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 0x20) : unit));
            continue;
        }
        const char32_t folded = QChar::toCaseFolded(char32_t(unit));
        if (folded > 0xFFFF || QChar::isSurrogate(folded)) return false;
        out.append(QChar(char16_t(folded)));
    }
    return true;
}

} // namespace

SessionSearchText SessionSearchText::of(const FleetSearchSession& row)
{
    SessionSearchText out;
    // Seven fields with one separator each need seven extra units, so 8 covers them; each tag adds
    // its own separator. This is a reservation only, and a wrong size would cost time, not
    // correctness.
    qsizetype size = row.title.size() + row.cli.rawValue.size() + row.cliName.size() + row.machine.rawValue.size()
                     + row.machineName.size() + row.sessionID.size() + row.cwd.size() + 8;
    if (row.tags)
        for (const QString& tag : *row.tags) size += tag.size() + 1;
    out.m_text.reserve(size);
    // The separator after each field keeps matches inside one field: without it, title "ab"
    // followed by CLI "cd" would match the query "bc".
    const auto add = [&out](const QString& field) {
        if (!appendSearchFolded(out.m_text, field)) return false;
        out.m_text.append(QChar(searchTextSeparator));
        return true;
    };
    bool folded = add(row.title) && add(row.cli.rawValue) && add(row.cliName) && add(row.machine.rawValue)
                  && add(row.machineName) && add(row.sessionID) && add(row.cwd);
    if (folded && row.tags)
        for (const QString& tag : *row.tags)
            if (!(folded = add(tag))) break;
    // One field that cannot be folded rejects the whole row. A partly filled text would miss
    // matches in the fields left out.
    if (!folded) return SessionSearchText();
    out.m_folded = true;
    return out;
}

bool SessionSearchText::sameSearchedTexts(const FleetSearchSession& a, const FleetSearchSession& b)
{
    // Tags are compared as optionals, so no tags and an empty tag list count as different. That
    // costs one needless fold and gives no wrong match.
    return a.title == b.title && a.cli.rawValue == b.cli.rawValue && a.cliName == b.cliName
           && a.machine.rawValue == b.machine.rawValue && a.machineName == b.machineName && a.sessionID == b.sessionID
           && a.cwd == b.cwd && a.tags == b.tags;
}

SessionSearchText::Query::Query(const QString& trimmedQuery)
    : m_trimmed(trimmedQuery)
{
    QString folded;
    folded.reserve(trimmedQuery.size());
    // A query holding the separator could match across two fields of the joined text, so it stays
    // unfolded, as does one with a surrogate. `m_folded` then remains empty and `matches` uses the
    // plain predicate.
    if (!trimmedQuery.contains(QChar(searchTextSeparator)) && appendSearchFolded(folded, trimmedQuery)) {
        // Both sides are already folded, so the matcher can compare units exactly.
        m_matcher = QStringMatcher(folded, Qt::CaseSensitive);
        m_folded = std::move(folded);
    }
}

bool SessionSearchText::Query::matches(const FleetSearchSession& row, const SessionSearchText& text) const
{
    if (m_trimmed.isEmpty()) return true;
    if (!m_folded || !text.m_folded) return row.matchesTrimmed(m_trimmed, FleetSearchScope::all);
    return m_matcher.indexIn(QStringView(text.m_text)) >= 0;
}

} // namespace tolvane
