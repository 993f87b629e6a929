/*
 * Reads the side panel's records from JSON and writes two of them back, session references and the
 * tests a to-do asks for. The record readers wrap the value in an ObjectReader with its key path
 * and fill a fresh record key by key; nested records and lists go through that reader by their
 * type. The mode chosen for a key decides whether bad data costs that field or the whole record.
 * Enum helpers translate between wire texts, cases and labels, while badge, isForVesk,
 * normalizedGroup and testResult derive further values from fields already read.
 */
#include "TolvaneKit/models/sidepanel/RailRecords.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

namespace {

/// Missing, null or unreadable: absent.
template <class T> std::optional<T> railTolerantOptional(const json::ObjectReader& r, QStringView key)
{
    // The fallback is itself an empty optional, so the caller cannot tell a damaged value from a
    // missing one. Use r.optional where a wrong type has to fail the record.
    return r.tolerant<std::optional<T>>(key, std::nullopt);
}

} // namespace

// ---- RailSessionRef ------------------------------------------------------------

RailSessionRef RailSessionRef::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    RailSessionRef ref;
    ref.machine = r.required<QString>(u"machine");
    ref.cli = r.required<QString>(u"cli");
    ref.id = r.required<QString>(u"id");
    ref.title = r.optional<QString>(u"title");
    return ref;
}

QJsonObject RailSessionRef::toJson() const
{
    QJsonObject o{{QStringLiteral("machine"), machine}, {QStringLiteral("cli"), cli}, {QStringLiteral("id"), id}};
    // An absent title leaves the key out instead of writing null or an empty text.
    if (title) o.insert(QStringLiteral("title"), *title);
    return o;
}

// ---- RailSummary ----------------------------------------------------------------

qint64 RailSummary::badge() const
{
    return todosForVesk.value_or(todosOpen) + testsOpen + pagesWaiting + questionsWaiting.value_or(0);
}

RailSummary RailSummary::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    RailSummary s;
    s.todosOpen = r.tolerant<qint64>(u"todosOpen", 0);
    s.pagesWaiting = r.tolerant<qint64>(u"pagesWaiting", 0);
    s.files = r.tolerant<qint64>(u"files", 0);
    s.helpersActive = r.tolerant<qint64>(u"helpersActive", 0);
    s.testsOpen = r.tolerant<qint64>(u"testsOpen", 0);
    s.todosForVesk = railTolerantOptional<qint64>(r, u"todosForVesk");
    s.questionsWaiting = railTolerantOptional<qint64>(r, u"questionsWaiting");
    return s;
}

// ---- RailTodoState -----------------------------------------------------------------

QString RailTodoStates::rawValue(RailTodoState state)
{
    // There is no default case, so a compiler can warn when a new state has no text. The empty
    // string after the switch is only for a value outside the enum.
    switch (state) {
    case RailTodoState::open: return QStringLiteral("open");
    case RailTodoState::working: return QStringLiteral("working");
    case RailTodoState::needsYou: return QStringLiteral("needs_you");
    case RailTodoState::done: return QStringLiteral("done");
    }
    return {};
}

std::optional<RailTodoState> RailTodoStates::fromRawValue(const QString& raw)
{
    // Compares against rawValue() so that both directions use the same texts, case included. A new
    // state has to join this list too, or its own text would not read back.
    for (RailTodoState s : {RailTodoState::open, RailTodoState::working, RailTodoState::needsYou, RailTodoState::done})
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

QString RailTodoStates::label(RailTodoState state)
{
    switch (state) {
    case RailTodoState::open: return QStringLiteral("Open");
    case RailTodoState::working: return QStringLiteral("Working");
    case RailTodoState::needsYou: return QStringLiteral("Needs you");
    case RailTodoState::done: return QStringLiteral("Done");
    }
    return {};
}

// ---- RailVeskToTest ------------------------------------------------------------------

RailVeskToTest RailVeskToTest::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    RailVeskToTest t;
    t.what = r.required<QString>(u"what");
    t.where = r.optional<QString>(u"where");
    t.expect = r.optional<QString>(u"expect");
    return t;
}

QJsonObject RailVeskToTest::toJson() const
{
    QJsonObject o{{QStringLiteral("what"), what}};
    // As with a session's title, absent texts leave no key behind, while a present but empty text
    // is written.
    if (where) o.insert(QStringLiteral("where"), *where);
    if (expect) o.insert(QStringLiteral("expect"), *expect);
    return o;
}

// ---- RailTodo ------------------------------------------------------------------------

bool RailTodo::isForVesk() const
{
    // A filled-in owner decides alone: the marker counts in every state, and any other name does
    // not count even with needsYou. The state matters only when the owner is empty.
    // RailTodoListBuilder::entries spells out the same test, so change both together.
    if (forOwner == QLatin1String(kRailOwnerMarker)) return true;
    return forOwner.isEmpty() && state == RailTodoState::needsYou;
}

RailTodo RailTodo::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    RailTodo t;
    t.id = r.required<QString>(u"id");
    t.text = r.tolerant<QString>(u"text", QString());
    t.quote = r.tolerant<QString>(u"quote", QString());
    // Two steps lead to the default: a missing or non-text state becomes an empty text, which
    // matches no raw value, and an unfamiliar word such as "paused" matches none either. Both end
    // as open.
    t.state = RailTodoStates::fromRawValue(r.tolerant<QString>(u"state", QString())).value_or(RailTodoState::open);
    t.source = r.tolerant<QString>(u"source", QStringLiteral("agent"));
    // The reference is strict in itself, but its failure stops at this field: a helper without
    // "cli" reads as absent. The to-do then passes for one without a helper, which
    // RailTodoListBuilder::entries checks before listing it.
    t.helper = railTolerantOptional<RailSessionRef>(r, u"helper");
    t.parentId = railTolerantOptional<QString>(r, u"parentId");
    // All or nothing: one element that fails leaves the whole list empty.
    t.veskToTest = r.tolerant<QList<RailVeskToTest>>(u"veskToTest", {});
    // Named apart from its key because "for" is a C++ keyword. The empty default is what lets
    // isForVesk() go by the state.
    t.forOwner = r.tolerant<QString>(u"for", QString());
    t.createdAt = railTolerantOptional<QString>(r, u"createdAt");
    t.updatedAt = railTolerantOptional<QString>(r, u"updatedAt");
    t.doneAt = railTolerantOptional<QString>(r, u"doneAt");
    return t;
}

// ---- Pages, files, links ---------------------------------------------------------------

RailPage RailPage::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    RailPage p;
    p.pageId = r.required<QString>(u"pageId");
    p.title = r.required<QString>(u"title");
    p.url = r.required<QString>(u"url");
    p.updatedAt = r.optional<QString>(u"updatedAt");
    // Stricter than the to-do fields: a page without this flag fails instead of passing for one
    // that is not waiting.
    p.waiting = r.required<bool>(u"waiting");
    return p;
}

RailFile RailFile::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    RailFile f;
    f.name = r.required<QString>(u"name");
    f.url = r.required<QString>(u"url");
    f.size = r.optional<qint64>(u"size");
    f.at = r.optional<QString>(u"at");
    f.eventId = r.optional<QString>(u"eventId");
    return f;
}

RailSessionFile RailSessionFile::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    RailSessionFile f;
    f.path = r.required<QString>(u"path");
    f.name = r.required<QString>(u"name");
    f.folder = r.optional<QString>(u"folder");
    f.size = r.optional<qint64>(u"size");
    f.at = r.optional<QString>(u"at");
    f.eventId = r.optional<QString>(u"eventId");
    return f;
}

RailLink RailLink::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    RailLink l;
    l.url = r.required<QString>(u"url");
    l.label = r.optional<QString>(u"label");
    l.at = r.optional<QString>(u"at");
    l.eventId = r.optional<QString>(u"eventId");
    return l;
}

RailFiles RailFiles::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    RailFiles f;
    // Both keys must be there even when there is nothing to list: an empty array is accepted, a
    // missing one fails the whole answer.
    f.files = r.required<QList<RailFile>>(u"files");
    f.links = r.required<QList<RailLink>>(u"links");
    // Absent and empty stay distinct here, so a caller can tell an answer that says nothing about
    // session files from one that lists none.
    f.sessionFiles = r.optional<QList<RailSessionFile>>(u"sessionFiles");
    return f;
}

// ---- RailHelper -------------------------------------------------------------------------

QString RailHelper::normalizedGroup(const std::optional<QString>& rawGroup, const QString& status)
{
    // A recognised group wins, then a recognised status, then "working". Group "paused" with
    // status "idle" gives "idle"; no group with status "running" gives "working". This keeps the
    // field within the four names whatever the server sends.
    static const QStringList groups{QStringLiteral("needs_you"), QStringLiteral("working"), QStringLiteral("idle"),
                                    QStringLiteral("done")};
    if (rawGroup && groups.contains(*rawGroup)) return *rawGroup;
    if (status == QLatin1String("needs_you") || status == QLatin1String("idle") || status == QLatin1String("done"))
        return status;
    // Also the way out for the status "working", which therefore needs no test of its own above.
    return QStringLiteral("working");
}

RailHelper RailHelper::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    RailHelper h;
    // The defaults here repeat the member initialisers in the header. Change both together, or a
    // default-built helper would differ from one read from an object that holds only an id.
    h.machine = r.tolerant<QString>(u"machine", QStringLiteral("server"));
    h.cli = r.tolerant<QString>(u"cli", QString());
    h.id = r.required<QString>(u"id");
    h.title = r.tolerant<QString>(u"title", QString());
    h.task = railTolerantOptional<QString>(r, u"task");
    h.status = r.tolerant<QString>(u"status", QStringLiteral("working"));
    // Has to come after the status is read, since normalizedGroup() falls back on it. With neither
    // key present, the status default "working" also becomes the group.
    h.group = normalizedGroup(railTolerantOptional<QString>(r, u"group"), h.status);
    h.lastReport = railTolerantOptional<QString>(r, u"lastReport");
    h.at = railTolerantOptional<QString>(r, u"at");
    h.lastActivityAt = railTolerantOptional<QString>(r, u"lastActivityAt");
    return h;
}

// ---- RailTestResult ------------------------------------------------------------------------

QString RailTestResults::rawValue(RailTestResult result)
{
    switch (result) {
    case RailTestResult::ok: return QStringLiteral("ok");
    case RailTestResult::problem: return QStringLiteral("problem");
    case RailTestResult::cantTest: return QStringLiteral("cant_test");
    case RailTestResult::unknown: return QStringLiteral("unknown");
    }
    return {};
}

std::optional<RailTestResult> RailTestResults::fromRawValue(const QString& raw)
{
    // The text "unknown" is a match and gives a value, while an unfamiliar text gives nullopt.
    // Callers that need no such distinction use fromRawValueOrUnknown().
    for (RailTestResult r : {RailTestResult::ok, RailTestResult::problem, RailTestResult::cantTest, RailTestResult::unknown})
        if (rawValue(r) == raw) return r;
    return std::nullopt;
}

RailTestResult RailTestResults::fromRawValueOrUnknown(const std::optional<QString>& raw)
{
    if (!raw || raw->isEmpty()) return RailTestResult::unknown;
    return fromRawValue(*raw).value_or(RailTestResult::unknown);
}

RailTestResult RailTestResults::fromJson(const QJsonValue& value)
{
    // Takes no key path because it has no failure to report: a number, a null or an object ends as
    // unknown rather than as an error.
    if (!value.isString()) return RailTestResult::unknown;
    return fromRawValue(value.toString()).value_or(RailTestResult::unknown);
}

QString RailTestResults::label(RailTestResult result)
{
    switch (result) {
    case RailTestResult::ok: return QStringLiteral("Working");
    case RailTestResult::problem: return QStringLiteral("Not working");
    case RailTestResult::cantTest: return QStringLiteral("Can't test");
    case RailTestResult::unknown: return QStringLiteral("Unknown");
    }
    return {};
}

// ---- RailTest ------------------------------------------------------------------------------

std::optional<RailTestResult> RailTest::testResult() const
{
    // An unfamiliar text such as "skipped" gives unknown, not nullopt, so the test still counts as
    // answered. The check for empty text has to agree with isAnswered(), or a test could be
    // answered and yet have no result.
    if (!result || result->isEmpty()) return std::nullopt;
    return RailTestResults::fromRawValue(*result).value_or(RailTestResult::unknown);
}

RailTest RailTest::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    RailTest t;
    t.id = r.required<QString>(u"id");
    t.what = r.required<QString>(u"what");
    t.where = r.optional<QString>(u"where");
    t.expect = r.optional<QString>(u"expect");
    t.helper = r.optional<RailSessionRef>(u"helper");
    // Kept as the server's text instead of the enum, so an unfamiliar word does not fail the
    // record and two different unfamiliar words still compare as unequal. testResult() interprets
    // it on demand.
    t.result = r.optional<QString>(u"result");
    t.note = r.optional<QString>(u"note");
    t.at = r.optional<QString>(u"at");
    t.createdAt = r.optional<QString>(u"createdAt");
    t.updatedAt = r.optional<QString>(u"updatedAt");
    return t;
}

} // namespace tolvane
