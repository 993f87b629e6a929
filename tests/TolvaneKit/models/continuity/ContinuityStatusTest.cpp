// The continuity records: status decoding (strict lists, wrong types), the
// poll delay, row lookup and failed rows, the restart answer, the new
// presentation sentences, tap answers and row feedback, and history entries.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/continuity/ContinuityHistory.h"
#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"
#include "TolvaneKit/models/continuity/ContinuityStatus.h"
#include "TolvaneKit/models/continuity/ContinuityTapAnswer.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;
using StatusKind = ContinuitySessionState::Kind;
using Tone = ContinuityRowPresentation::Tone;

namespace {

// Text that does not parse turns into an empty object, and an empty object is a valid status. A
// literal expected to decode therefore has to be well-formed JSON for its row to prove anything.
QJsonValue statusJson(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Sets only the kind and the id. Machine and cli keep the values that make gives them, and the
// lookup test below depends on those defaults when it spells out its keys.
ContinuitySessionState statusRow(StatusKind kind, const char* id = "s1")
{
    ContinuitySessionState s = ContinuitySessionState::make(kind);
    s.id = QString::fromLatin1(id);
    return s;
}

} // namespace

TEST(ContinuityStatusTest, DecodingTable)
{
    struct Case {
        const char* json;
        bool decodes;
    };
    // Absent and null lists both read as empty, but a value of the wrong type is never converted:
    // a count of "3", a flag of 1 or an object in place of a list fails the whole status. The
    // session type is the lenient exception, since an unknown "robot" still decodes.
    const QList<Case> cases{
        {"{}", true},
        {R"({"machines":null,"sessions":null,"now":null})", true},
        {R"({"machines":[{"machine":"m"}]})", true},
        {R"({"machines":[{"machine":"m"},{"restoring":true}]})", false},        // a machine without its id
        {R"({"machines":[{"machine":"m","total":"3"}]})", false},                // a count as text
        {R"({"machines":[{"machine":"m","restoreEnabled":1}]})", false},
        {R"({"machines":{"machine":"m"}})", false},                              // not a list
        {R"({"now":17})", false},
        {R"({"sessions":[{"machine":"m","cli":"c","id":"i","state":"failed","type":"robot"}]})", true},
        {R"({"sessions":[{"machine":"m","cli":"c","id":"i"}]})", false},         // no state
        {R"({"sessions":[{"machine":"m","cli":"c","id":"i","state":"x","manualQueued":"yes"}]})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The two expectations are statements, not values, so the flag has to choose between them
        // rather than be compared with a result.
        if (c.decodes) EXPECT_NO_THROW(ContinuityStatus::fromJson(statusJson(c.json), {}));
        else EXPECT_THROW(ContinuityStatus::fromJson(statusJson(c.json), {}), JsonError);
    }
    const ContinuityStatus s = ContinuityStatus::fromJson(statusJson(R"({"machines":[{"machine":"m"}]})"), {});
    EXPECT_EQ(s.machines.first(), (ContinuityMachine{"m", false, 0, 0, true, std::nullopt})) << "defaults, restore on";
    EXPECT_FALSE(s.now);

    EXPECT_THROW(ContinuityRestartAnswer::fromJson(statusJson(R"({"state":"queued"})"), {}), JsonError) << "ok is required";
    // With only "ok" given, the answer equals one built from that flag alone, so the optional
    // members stay at their defaults.
    EXPECT_EQ(ContinuityRestartAnswer::fromJson(statusJson(R"({"ok":true})"), {}), ContinuityRestartAnswer{true});
}

TEST(ContinuityStatusTest, PollDelayTable)
{
    const auto pending = [](std::optional<QString> queue, bool manual) {
        return ContinuitySessionState::make(StatusKind::updatePending, std::move(queue), manual);
    };
    struct Case {
        const char* what;
        ContinuityStatus status;
        double delay;
    };
    // There are two delays, 5 for a status with something in motion and 20 otherwise. Several rows
    // form pairs that differ in one input: the same restored session gives 5 or 20 depending on
    // the machine's restoring flag, and the same "waiting" queue gives 5 only when it was queued
    // by hand. An updated session still polls quickly, while a failed one does not.
    const QList<Case> cases{
        {"empty", {}, 20.0},
        {"restoring machine", {std::nullopt, {ContinuityMachine{"m", true}}, {statusRow(StatusKind::restored)}}, 5.0},
        {"idle machine", {std::nullopt, {ContinuityMachine{"m", false}}, {statusRow(StatusKind::restored)}}, 20.0},
        {"reconnecting", {std::nullopt, {}, {statusRow(StatusKind::reconnecting)}}, 5.0},
        {"updated", {std::nullopt, {}, {statusRow(StatusKind::updated)}}, 5.0},
        {"failed", {std::nullopt, {}, {statusRow(StatusKind::failed)}}, 20.0},
        {"restarting", {std::nullopt, {}, {pending(QStringLiteral("restarting"), false)}}, 5.0},
        {"queued by hand", {std::nullopt, {}, {pending(QStringLiteral("waiting"), true)}}, 5.0},
        {"waiting", {std::nullopt, {}, {pending(QStringLiteral("waiting"), false)}}, 20.0},
        {"kept", {std::nullopt, {}, {pending(QStringLiteral("kept"), false)}}, 20.0},
    };
    // Comparing doubles exactly works here because 5 and 20 are both represented without rounding.
    for (const Case& c : cases) EXPECT_EQ(c.status.pollDelay(), c.delay) << c.what;
}

TEST(ContinuityStatusTest, LookupIndexAndFailedRows)
{
    ContinuityStatus s;
    ContinuitySessionState first = statusRow(StatusKind::failed, "a");
    first.title = QStringLiteral("first");
    // Shares machine, cli and id with the row before it but has another state and no title, so a
    // lookup that returned the later row would be noticed.
    ContinuitySessionState repeat = statusRow(StatusKind::restored, "a");
    ContinuitySessionState worker = statusRow(StatusKind::failed, "w");
    worker.type = SessionType::worker;
    ContinuitySessionState other = statusRow(StatusKind::failed, "o");
    other.machine = QStringLiteral("m2");
    other.type = SessionType::main;
    s.sessions = {first, repeat, worker, other, statusRow(StatusKind::updated, "u")};

    EXPECT_EQ(s.session("server", "claude", "a")->title, QStringLiteral("first")) << "the first of repeated rows";
    // The cli is part of the identity, so the same machine and id under another cli finds nothing.
    EXPECT_FALSE(s.session("server", "codex", "a"));
    const ContinuityRowIndex index = ContinuityStatusIndex::build(s);
    EXPECT_EQ(index.value("server|claude|a"), 0);
    // Five rows give four entries, because the two rows with id "a" share one key. That key keeps
    // position 0, in agreement with session(), which also returns the first of them.
    EXPECT_EQ(index.size(), 4);

    const auto ids = [](const QList<ContinuitySessionState>& rows) {
        QStringList out;
        for (const auto& r : rows) out << r.id;
        return out;
    };
    // Leaving workers out drops only "w": row "a" has no session type at all and still counts. The
    // second row with id "a" is absent from both lists because it is restored, not failed.
    EXPECT_EQ(ids(s.failedRows(std::nullopt, false)), (QStringList{"a", "o"}));
    EXPECT_EQ(ids(s.failedRows(std::nullopt, true)), (QStringList{"a", "w", "o"}));
    // The machine filter applies on top of the worker flag. Workers are allowed here, yet "w" is
    // missing because it is not on m2.
    EXPECT_EQ(ids(s.failedRows(QStringLiteral("m2"), true)), QStringList{"o"});
}

TEST(ContinuityRowPresentationTest, SentencesAndBanners)
{
    // The registry snapshot is shared by the whole process, so its rows and loaded flag are saved
    // before the test replaces them and are published again at the end.
    const QList<MachineRow> savedRows = MachineRegistrySnapshot::allRows();
    const bool savedLoaded = MachineRegistrySnapshot::loaded();
    MachineRegistrySnapshot::publish({MachineRow(MachineID("mini"), QStringLiteral("Mac mini"), QStringLiteral("mini"),
                                                 MachineOS::macos, QString(), 0, false, false)},
                                     false);
    struct Case {
        std::optional<ContinuityRestartAnswer> answer;
        std::optional<QString> title;
        const char* sentence;
    };
    // A null pointer leaves the matching field unset, so a row can tell an unset field from one
    // that holds text.
    const auto answer = [](const char* state, const char* wait, const char* version, const char* title) {
        ContinuityRestartAnswer a{true};
        if (state) a.state = QString::fromLatin1(state);
        if (wait) a.waitReason = QString::fromLatin1(wait);
        if (version) a.toVersion = QString::fromLatin1(version);
        if (title) a.title = QString::fromLatin1(title);
        return a;
    };
    // The title comes from the separate argument in the first row and from the answer itself in
    // the second. Versions "2.0.1" and "v2.0.1" both print with a single v. An unknown wait reason
    // such as "later" falls back to the idle wording, and having no answer at all reads like an
    // accepted request.
    const QList<Case> cases{
        {answer("restarting", nullptr, "2.0.1", nullptr), QStringLiteral("Fix tests"), "Restarting now (v2.0.1) — Fix tests."},
        {answer("restarting", nullptr, "v2.0.1", "Server title"), std::nullopt, "Restarting now (v2.0.1) — Server title."},
        {answer("restarting", nullptr, "", nullptr), std::nullopt, "Restarting now."},
        {answer("queued", "busy", nullptr, nullptr), std::nullopt, "Queued — this session waits for its current turn."},
        {answer("queued", "later", "1.2", "Docs"), std::nullopt, "Queued — Docs restarts when it is idle (v1.2)."},
        {answer("accepted", nullptr, nullptr, "Docs"), std::nullopt,
         "Docs: the server accepted the request; its status will show what happens next."},
        {std::nullopt, std::nullopt, "The session: the server accepted the request; its status will show what happens next."},
    };
    // The expected sentences contain a long dash outside ASCII, so they must be read as UTF-8;
    // reading them as Latin-1 would turn each dash into several characters.
    for (const Case& c : cases)
        EXPECT_EQ(ContinuityRowPresentation::restartSentence(c.answer, c.title), QString::fromUtf8(c.sentence)) << c.sentence;

    // The total comes before the finished count in the record, but the banner ends with finished
    // over total: 3 and 1 print as 1/3. Only a total of exactly 1 takes the singular "session".
    // The unregistered "ghost" is shown by its own id.
    EXPECT_EQ(ContinuityRowPresentation::banner(ContinuityMachine{"mini", true, 3, 1}), QStringLiteral("Restoring 3 sessions on mini… 1/3"));
    EXPECT_EQ(ContinuityRowPresentation::banner(ContinuityMachine{"mini", true, 1, 0}), QStringLiteral("Restoring 1 session on mini… 0/1"));
    EXPECT_EQ(ContinuityRowPresentation::banner(ContinuityMachine{"ghost", true, 0, 0}), QStringLiteral("Restoring 0 sessions on ghost… 0/0"));
    // The counts are the same as in the first banner; the restoring flag alone decides that there
    // is none.
    EXPECT_FALSE(ContinuityRowPresentation::banner(ContinuityMachine{"mini", false, 3, 1}));
    EXPECT_FALSE(ContinuityRowPresentation::banner(std::nullopt));

    EXPECT_EQ(ContinuityRowPresentation::waitLine(QStringLiteral("busy")), QStringLiteral("Waiting for its current turn"));
    EXPECT_EQ(ContinuityRowPresentation::waitLine(QStringLiteral("needs_you")), QStringLiteral("Waiting for your answer"));
    // Wait reasons match case-sensitively, and an unknown one gives no line rather than a general
    // sentence.
    EXPECT_FALSE(ContinuityRowPresentation::waitLine(QStringLiteral("Busy")));
    ContinuitySessionState updated = statusRow(StatusKind::updated);
    EXPECT_EQ(ContinuityRowPresentation::updatedSentence(updated), QStringLiteral("Updated"));
    updated.toVersion = QStringLiteral("v1.4");
    EXPECT_EQ(ContinuityRowPresentation::updatedSentence(updated), QStringLiteral("Updated to v1.4"));
    updated.toVersion = QString();
    EXPECT_EQ(ContinuityRowPresentation::updatedSentence(updated), QStringLiteral("Updated to v"));
    // The checks above are EXPECTs, which carry on after a failure, so a failed comparison still
    // reaches this restore. An ASSERT would return early and leave the test machine in the
    // registry for later tests.
    MachineRegistrySnapshot::publish(savedRows, savedLoaded);
}

TEST(ContinuityTapAnswerTest, StillTrueTable)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-01-01T12:00:00Z"), Qt::ISODate);
    // The age is counted back from now, so 61 means a tap at 11:58:59. A missing wait argument
    // becomes an unset reason, which differs from a reason with text.
    const auto tap = [&](const char* state, qint64 ageSeconds, const char* wait = nullptr) {
        return ContinuityTapAnswer{QStringLiteral("said"), now.addSecs(-ageSeconds), QString::fromLatin1(state),
                                   wait ? std::optional<QString>(QString::fromLatin1(wait)) : std::nullopt};
    };
    const auto pending = [](const char* queue, bool manual, const char* wait = nullptr) {
        ContinuitySessionState s = ContinuitySessionState::make(StatusKind::updatePending, QString::fromLatin1(queue), manual);
        if (wait) s.waitReason = QString::fromLatin1(wait);
        return std::optional<ContinuitySessionState>(s);
    };
    const std::optional<QDateTime> after = now;         // a read that started after the tap
    // Thirty seconds before now is 25 seconds before the taps made 5 seconds ago, so this read
    // cannot have seen their effect.
    const std::optional<QDateTime> before = now.addSecs(-30);
    struct Case {
        const char* what;
        ContinuityTapAnswer answer;
        std::optional<ContinuitySessionState> row;
        std::optional<QDateTime> refreshedAt;
        bool holds;
    };
    // Age comes first: 60 seconds still holds and 61 does not. Then the row can contradict the
    // answer only if it was read after the tap, and a missing row contradicts nothing. With a
    // newer row, "restarting" needs a row that is restarting, and "queued" needs one queued by
    // hand with the same wait reason, where two unset reasons count as equal. An "inflight" tap
    // survives even an updated row.
    const QList<Case> cases{
        {"61 s old", tap("inflight", 61), std::nullopt, std::nullopt, false},
        {"60 s old", tap("inflight", 60), std::nullopt, std::nullopt, true},
        {"no read since", tap("queued", 5), statusRow(StatusKind::restored), std::nullopt, true},
        {"older read", tap("queued", 5), statusRow(StatusKind::restored), before, true},
        {"inflight vs updated", tap("inflight", 5), statusRow(StatusKind::updated), after, true},
        {"no row", tap("restarting", 5), std::nullopt, after, true},
        {"restarting holds", tap("restarting", 5), pending("restarting", false), after, true},
        {"restarting vs updated", tap("restarting", 5), statusRow(StatusKind::updated), after, false},
        {"restarting vs waiting", tap("restarting", 5), pending("waiting", true), after, false},
        {"queued holds", tap("queued", 5, "busy"), pending("waiting", true, "busy"), after, true},
        {"queued, wait differs", tap("queued", 5, "busy"), pending("waiting", true, "needs_you"), after, false},
        {"queued, both missing", tap("queued", 5), pending("waiting", true), after, true},
        {"queued, not by hand", tap("queued", 5), pending("waiting", false), after, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer.stillTrue(c.row, c.refreshedAt, now).has_value(), c.holds) << c.what;
}

TEST(ContinuityTapAnswerTest, RowFeedbackTable)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-01-01T12:00:00Z"), Qt::ISODate);
    const ContinuityTapAnswer inflight = ContinuityTapAnswer::inflight(now.addSecs(-5));
    const ContinuityTapAnswer queued{QStringLiteral("Queued — x"), now.addSecs(-5), QStringLiteral("queued"), std::nullopt};
    ContinuitySessionState restarting = ContinuitySessionState::make(StatusKind::updatePending, QStringLiteral("restarting"));
    restarting.toVersion = QStringLiteral("2.0");
    ContinuitySessionState waiting = ContinuitySessionState::make(StatusKind::updatePending, QStringLiteral("waiting"), true);
    waiting.waitReason = QStringLiteral("needs_you");
    waiting.toVersion = QStringLiteral("v2.0");
    // Copied after the version and manual queue are set, so it differs from the waiting row only
    // in its wait reason.
    ContinuitySessionState unknownWait = waiting;
    unknownWait.waitReason = QStringLiteral("later");
    struct Case {
        const char* what;
        std::optional<ContinuityTapAnswer> answer;
        std::optional<ContinuitySessionState> row;
        std::optional<QString> line;
    };
    // A row that is restarting or queued by hand speaks before the tap answer. An updated row
    // silences the placeholder altogether, although StillTrueTable keeps an inflight answer
    // against such a row. The placeholder shows when there is no row, or when a pending row has no
    // queue state to report.
    const QList<Case> cases{
        {"placeholder, no row", inflight, std::nullopt, QStringLiteral("Restarting…")},
        {"restarting row wins", queued, restarting, QStringLiteral("Restarting now (v2.0)")},
        {"updated row", inflight, statusRow(StatusKind::updated), std::nullopt},
        {"queued by hand beats the placeholder", inflight, waiting, QStringLiteral("Waiting for your answer (v2.0)")},
        {"unknown wait reason", std::nullopt, unknownWait, QStringLiteral("Waiting until this session is idle (v2.0)")},
        {"placeholder on a pending row", inflight, ContinuitySessionState::make(StatusKind::updatePending), QStringLiteral("Restarting…")},
        {"nothing to say", std::nullopt, statusRow(StatusKind::restored), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContinuityRowFeedback::make(c.answer, c.row, std::nullopt, now).line, c.line) << c.what;
    // One second past the 60 second limit, so the placeholder disappears even though no row has
    // replaced it.
    const ContinuityTapAnswer expired = ContinuityTapAnswer::inflight(now.addSecs(-61));
    EXPECT_FALSE(ContinuityRowFeedback::make(expired, std::nullopt, std::nullopt, now).line);
}

TEST(ContinuityHistoryTest, EntriesTable)
{
    const auto item = [](const char* json) {
        return ContinuityHistoryItem::make(ContinuityHistoryEvent::fromJson(statusJson(json), {}));
    };
    using Row = ContinuityHistoryItem::Row;
    struct Case {
        const char* json;
        const char* title;
        QList<Row> rows;
    };
    // An event without a kind is treated as a restore, and an unknown trigger gets the same title
    // as none. Already open sessions count as reopened, which makes 2 of 7. A title equal to the
    // id is replaced by the cli and the first eight characters of the id, so 0123456789 shows as
    // 01234567. Reasons appear only on failed rows, and codes lose their underscores. A pending
    // outcome reads "Waiting" in a restore but "Update pending" in an update restart.
    const QList<Case> cases{
        {R"({"machine":"box"})", "Restore on box · nothing to reopen", {}},
        {R"({"machine":"box","trigger":"nope","sessions":[]})", "Restore on box · nothing to reopen", {}},
        {R"({"kind":"restore","trigger":"reboot","machine":"box","sessions":[
            {"cli":"codex","id":"0123456789","title":"0123456789","outcome":"restored","reason":"x"},
            {"title":"Two","outcome":"already_live"},
            {"title":"Three","outcome":"failed","reason":"machine_offline"},
            {"title":"Four","outcome":"skipped"},
            {"title":"Five","outcome":"pending"},
            {"title":"Six","outcome":"odd_code"},
            {"outcome":"failed"}]})",
         "After a reboot on box · 2 of 7 reopened",
         {{"codex 01234567", "Reopened", Tone::ok},
          {"Two", "Already open", Tone::ok},
          {"Three", "Couldn't reopen — machine offline", Tone::error},
          {"Four", "Not reopened", Tone::muted},
          {"Five", "Waiting", Tone::muted},
          {"Six", "odd code", Tone::muted},
          {" ", "Couldn't reopen", Tone::error}}},
        {R"({"kind":"update_restart","machine":"box","cli":"claude","id":"abcdefghij","outcome":"pending","toVersion":"v2.1"})",
         "CLI update on box · claude (v2.1)", {{"claude abcdefgh", "Update pending", Tone::muted}}},
        {R"({"kind":"update_restart","machine":"box","cli":"claude","title":"T","outcome":"restarted","toVersion":""})",
         "CLI update on box · claude", {{"T", "Restarted on the new version", Tone::ok}}},
        {R"({"kind":"update_restart","machine":"box","outcome":"failed"})", "CLI update on box · ", {{" ", "Couldn't reopen", Tone::error}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const ContinuityHistoryItem made = item(c.json);
        EXPECT_EQ(made.title, QString::fromUtf8(c.title));
        // Rows are compared in order and with their tones, so a correct sentence in the wrong
        // colour group or position still fails.
        EXPECT_EQ(made.rows, c.rows);
    }
    // Times: the first present field only; fractional seconds or not.
    EXPECT_TRUE(item(R"({"at":"2025-03-02T07:41:00.250Z"})").at);
    EXPECT_TRUE(item(R"({"createdAt":"2025-03-02T07:41:00Z"})").at);
    // receivedAt is consulted before "at". Its unreadable text ends the search, so the good time
    // in the later field is not used as a fallback.
    EXPECT_FALSE(item(R"({"receivedAt":"yesterday","at":"2025-03-02T07:41:00Z"})").at);
    EXPECT_FALSE(item(R"({})").at);
    // Notices: restore events only, never empty.
    EXPECT_EQ(item(R"({"notice":{"text":"2 back","sent":true}})").notice, QStringLiteral("2 back"));
    EXPECT_FALSE(item(R"({"notice":{"text":""}})").notice);
    EXPECT_FALSE(item(R"({"kind":"update_restart","notice":{"text":"x"}})").notice);
    // Wrong types fail the answer; "events" is required.
    EXPECT_THROW(ContinuityHistoryResponse::fromJson(statusJson(R"({"events":[{"sessions":{}}]})"), {}), JsonError);
    EXPECT_THROW(ContinuityHistoryResponse::fromJson(statusJson(R"({"events":[{"notice":{"sent":"yes"}}]})"), {}), JsonError);
    // A history answer must have its list, unlike a status, where missing sessions read as empty.
    // An empty list is accepted below.
    EXPECT_THROW(ContinuityHistoryResponse::fromJson(statusJson("{}"), {}), JsonError);
    EXPECT_EQ(ContinuityHistoryResponse::fromJson(statusJson(R"({"events":[]})"), {}).events.size(), 0);
}
