// Reading and writing conversation events, attachments, receipts and helper
// records; revision folding.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/attachments/SessionAttachment.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/chat/SessionRevisionFold.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

#include <algorithm>
#include <random>

using namespace tolvane;

namespace {

QJsonObject eventObj(const char* text)
{
    return json::parseObject(QByteArray(text));
}

// T needs a static fromJson and a toJson. An exception from reading passes straight through to the
// test.
template <class T> QJsonObject roundTrip(const QJsonObject& in)
{
    return T::fromJson(in).toJson();
}

SessionConversationEvent event(const char* text)
{
    return SessionConversationEvent::fromJson(eventObj(text));
}

} // namespace

// Reading then writing keeps exactly the keys that were read (primary names),
// leaves absent optionals out, and writes displayContent back.
TEST(ConversationEvent, WriteBackTable)
{
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    };
    // Two kinds of reading meet here. Descriptive members such as origin, from and replyTo are
    // lenient: a bad value drops the whole member, so a from with a numeric cli loses its valid
    // title too. In names with alternatives null counts as absent, which is why a null at yields
    // to createdAt. The helperNotice row gains a status on writing, copied from its kind.
    const Case cases[] = {
        {"minimal", R"({"eventId":"e1","type":"user.message","source":"protocol"})",
         R"({"eventId":"e1","type":"user.message","source":"protocol"})"},
        {"createdAt is written as at", R"({"eventId":"e1","createdAt":"2025-01-01T00:00:00Z","type":"t","source":"s"})",
         R"({"eventId":"e1","at":"2025-01-01T00:00:00Z","type":"t","source":"s"})"},
        {"at wins over timestamp", R"({"eventId":"e1","at":"1","timestamp":"2","type":"t","source":"s"})",
         R"({"eventId":"e1","at":"1","type":"t","source":"s"})"},
        {"null at falls through", R"({"eventId":"e1","at":null,"createdAt":"5","type":"t","source":"s"})",
         R"({"eventId":"e1","at":"5","type":"t","source":"s"})"},
        {"replacesEventId is written as revisionOf", R"({"eventId":"e2","type":"t","source":"s","replacesEventId":"e1"})",
         R"({"eventId":"e2","type":"t","source":"s","revisionOf":"e1"})"},
        {"revisionOf wins", R"({"eventId":"e3","type":"t","source":"s","revisionOf":"a","replacesEventId":"b"})",
         R"({"eventId":"e3","type":"t","source":"s","revisionOf":"a"})"},
        {"empty revision list is not written", R"({"eventId":"e1","type":"t","source":"s","revisionEventIDs":[]})",
         R"({"eventId":"e1","type":"t","source":"s"})"},
        {"displayContent survives", R"({"eventId":"e1","type":"user.message","source":"protocol","content":"raw","displayContent":"shown"})",
         R"({"eventId":"e1","type":"user.message","source":"protocol","content":"raw","displayContent":"shown"})"},
        {"lenient origin of wrong kind is dropped", R"({"eventId":"e1","type":"t","source":"s","origin":7})",
         R"({"eventId":"e1","type":"t","source":"s"})"},
        {"from with title only", R"({"eventId":"e1","type":"t","source":"s","from":{"title":"Bot"}})",
         R"({"eventId":"e1","type":"t","source":"s","from":{"title":"Bot"}})"},
        {"from as text is dropped", R"({"eventId":"e1","type":"t","source":"s","from":"Bot"})",
         R"({"eventId":"e1","type":"t","source":"s"})"},
        {"from with a bad member is dropped", R"({"eventId":"e1","type":"t","source":"s","from":{"title":"Bot","cli":3}})",
         R"({"eventId":"e1","type":"t","source":"s"})"},
        {"replyTo without origin is dropped", R"({"eventId":"e1","type":"t","source":"s","replyTo":{"eventId":"x"}})",
         R"({"eventId":"e1","type":"t","source":"s"})"},
        {"unknown keys are ignored", R"({"eventId":"e1","type":"t","source":"s","shiny":true})",
         R"({"eventId":"e1","type":"t","source":"s"})"},
        {"every field",
         R"({"eventId":"e9","at":"10","type":"user.message","source":"protocol","content":"c","displayContent":"d",
             "receipt":{"status":"held","code":"waiting_for_input_box","draft":"x"},
             "attachments":[{"attachmentId":"a","name":"n.png","mime":"image/png","size":3}],
             "pathAttachments":[{"attachmentId":"p","name":"p.txt","mime":"text/plain","size":1,"tails":["t"]}],
             "helperReport":{"status":"ok","summary":"s"},"helperNotice":{"kind":"system"},
             "revisionOf":"e8","revisionEventIDs":["e7"],"code":"k","clientEventId":"c1","userEventId":"u1",
             "undoOf":"u0","origin":"agent","from":{"title":"T","cli":"codex"},
             "replyTo":{"eventId":"r","origin":"system"},"answeredBy":"ans","userTurn":false,
             "renderAs":"activity","turnNarration":true})",
         R"({"eventId":"e9","at":"10","type":"user.message","source":"protocol","content":"c","displayContent":"d",
             "receipt":{"status":"held","code":"waiting_for_input_box","draft":"x"},
             "attachments":[{"attachmentId":"a","name":"n.png","mime":"image/png","size":3}],
             "pathAttachments":[{"attachmentId":"p","name":"p.txt","mime":"text/plain","size":1,"tails":["t"]}],
             "helperReport":{"status":"ok","summary":"s"},"helperNotice":{"status":"system","kind":"system"},
             "revisionOf":"e8","revisionEventIDs":["e7"],"code":"k","clientEventId":"c1","userEventId":"u1",
             "undoOf":"u0","origin":"agent","from":{"title":"T","cli":"codex"},
             "replyTo":{"eventId":"r","origin":"system"},"answeredBy":"ans","userTurn":false,
             "renderAs":"activity","turnNarration":true})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject written = roundTrip<SessionConversationEvent>(eventObj(c.in));
        // QJsonObject equality ignores key order, so rows may list keys in any order. The compact
        // text is printed only on a mismatch.
        EXPECT_EQ(written, eventObj(c.out)) << QJsonDocument(written).toJson(QJsonDocument::Compact).toStdString();
        // And the written form reads back to the same event.
        EXPECT_EQ(SessionConversationEvent::fromJson(written), SessionConversationEvent::fromJson(eventObj(c.in)));
    }
}

// Unlike the lenient members, these fields stop the read with a JsonError when they have the wrong
// kind or a required one is absent or null.
TEST(ConversationEvent, StrictFieldsFailWithKeyPath)
{
    struct Case {
        const char* in;
        const char* path;
    };
    // The path names the key as it stood in the input, so a numeric createdAt is reported as
    // createdAt and not as at. Nested members are joined with dots and list elements carry their
    // index: a size of 1.5 in the first attachment gives attachments[0].size.
    const Case cases[] = {
        {R"({"type":"t","source":"s"})", "eventId"},
        {R"({"eventId":"e","source":"s"})", "type"},
        {R"({"eventId":"e","type":"t","source":null})", "source"},
        {R"({"eventId":"e","type":"t","source":"s","at":12})", "at"},
        {R"({"eventId":"e","type":"t","source":"s","createdAt":12})", "createdAt"},
        {R"({"eventId":"e","type":"t","source":"s","content":["x"]})", "content"},
        {R"({"eventId":"e","type":"t","source":"s","attachments":[{"attachmentId":"a","name":"n","mime":"m","size":1.5}]})",
         "attachments[0].size"},
        {R"({"eventId":"e","type":"t","source":"s","helperReport":{"status":"ok"}})", "helperReport.summary"},
        {R"({"eventId":"e","type":"t","source":"s","revisionEventIDs":"e0"})", "revisionEventIDs"},
        {R"({"eventId":"e","type":"t","source":"s","receipt":{"cleared":{"text":"abc"}}})", "receipt.cleared.kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        try {
            SessionConversationEvent::fromJson(eventObj(c.in));
            // Reached only when reading returns without throwing, which is the failure this row
            // looks for.
            ADD_FAILURE() << "read";
        } catch (const JsonError& error) {
            EXPECT_EQ(error.path(), QString::fromLatin1(c.path));
        }
    }
}

TEST(ConversationEvent, MinimalEventHasDefaults)
{
    const auto e = event(R"({"eventId":"e1","type":"assistant.output","source":"native"})");
    // The operands are tested for presence and not for value, so a userTurn that holds false would
    // also trip this check.
    EXPECT_FALSE(e.at || e.content || e.receipt || e.displayContent || e.attachments || e.pathAttachments ||
                 e.helperReport || e.helperNotice || e.revisionOf || e.code || e.clientEventID || e.userEventID ||
                 e.undoOf || e.origin || e.fromTitle || e.fromCLI || e.replyTo || e.answeredBy || e.userTurn ||
                 e.renderAs || e.turnNarration);
    // The list is not optional; having no revisions is expressed as an empty list.
    EXPECT_TRUE(e.revisionEventIDs.isEmpty());
}

TEST(ConversationEvent, FailedTurn)
{
    // Both parts are needed, the type error and the code turn_failed. Each negative line below
    // takes one of them away.
    EXPECT_TRUE(event(R"({"eventId":"e","type":"error","source":"s","code":"turn_failed"})").isFailedTurn());
    EXPECT_FALSE(event(R"({"eventId":"e","type":"error","source":"s"})").isFailedTurn());
    EXPECT_FALSE(event(R"({"eventId":"e","type":"audit","source":"s","code":"turn_failed"})").isFailedTurn());
}

TEST(ConversationEvent, FoldingRevisions)
{
    auto base = event(R"({"eventId":"B","at":"100","type":"assistant.output","source":"native","content":"old",
                          "replyTo":{"eventId":"q","origin":"owner"},"origin":"agent","userTurn":true})");
    auto r1 = event(R"({"eventId":"R1","at":"200","type":"assistant.output","source":"native","content":"new",
                        "revisionOf":"B"})");
    // The call is made on the revision and takes the base as its argument. The result keeps the
    // identity and time of the base, so an edited message stays at its old place in the
    // conversation, while the content comes from the revision.
    const auto f1 = r1.folded(base);
    EXPECT_EQ(f1.eventID, "B");
    EXPECT_EQ(f1.at, QString("100"));
    EXPECT_EQ(f1.content, QString("new"));
    EXPECT_FALSE(f1.revisionOf);
    EXPECT_EQ(f1.replyTo, base.replyTo); // kept from the base when the revision has none
    EXPECT_EQ(f1.userTurn, true);
    EXPECT_FALSE(f1.origin); // taken from the revision as it is, absent included
    EXPECT_EQ(f1.revisionEventIDs, QStringList{"R1"});

    // This revision has no time and names B itself among its earlier ids, as a sender might that
    // lists the whole chain.
    auto r2 = event(R"({"eventId":"A2","type":"assistant.output","source":"native","content":"newer","revisionOf":"B",
                        "revisionEventIDs":["B","R1"]})");
    // The ids come from three places: R1 from f1, B and R1 from r2's own list, and A2 as r2's id.
    // Dropping the duplicate R1 and the event's own id B leaves A2 and R1.
    const auto f2 = r2.folded(f1);
    EXPECT_EQ(f2.revisionEventIDs, (QStringList{"A2", "R1"})); // sorted, unique, never B
}

// Any arrival order of bases and their revisions folds to the same events.
TEST(ConversationEvent, FoldIsIndependentOfArrivalOrder)
{
    // The batch mixes the awkward cases: B1r3 revises another revision and ties with it at 120,
    // B2r1 has no time and uses the replacesEventId name, and X has no revisions at all.
    QList<SessionConversationEvent> batch;
    batch << event(R"({"eventId":"B1","at":"100","type":"assistant.output","source":"native","content":"b1"})")
          << event(R"({"eventId":"B1r1","at":"110","type":"assistant.output","source":"native","content":"b1 v2","revisionOf":"B1"})")
          << event(R"({"eventId":"B1r2","at":"120","type":"assistant.output","source":"native","content":"b1 v3","revisionOf":"B1"})")
          << event(R"({"eventId":"B1r3","at":"120","type":"assistant.output","source":"native","content":"b1 v3b","revisionOf":"B1r2"})")
          << event(R"({"eventId":"B2","at":"130","type":"user.message","source":"protocol","content":"b2"})")
          << event(R"({"eventId":"B2r1","type":"user.message","source":"protocol","content":"b2 v2","replacesEventId":"B2"})")
          << event(R"({"eventId":"X","at":"140","type":"tool.activity","source":"native","content":"ls"})");

    // Keying by id takes the order of the result list out of the comparison. Ids in the batch are
    // unique, so no entry overwrites another.
    auto byId = [](const QList<SessionConversationEvent>& list) {
        QHash<QString, SessionConversationEvent> map;
        for (const auto& e : list) map.insert(e.eventID, e);
        return map;
    };
    const auto reference = SessionRevisionFold::fold(batch);
    // Every revision here leads to a base in the same batch, so nothing may be left waiting.
    ASSERT_TRUE(reference.pending.isEmpty());
    const auto expected = byId(reference.events);
    // Seven inputs become three events, B1, B2 and X, because revisions are absorbed into their
    // bases.
    ASSERT_EQ(expected.size(), 3);
    // B1r2 and B1r3 share the time 120, so time alone cannot pick the winner. The chained B1r3
    // must win in whatever order the two arrive.
    EXPECT_EQ(expected["B1"].content, QString("b1 v3b"));
    EXPECT_EQ(expected["B1"].revisionEventIDs, (QStringList{"B1r1", "B1r2", "B1r3"}));
    EXPECT_EQ(expected["B2"].content, QString("b2 v2"));

    // A fixed seed gives the same rounds on each run with a given standard library, so a failing
    // round number can be reproduced.
    std::mt19937 rng(20260101);
    for (int round = 0; round < 300; ++round) {
        QList<SessionConversationEvent> shuffled = batch;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        const auto result = SessionRevisionFold::fold(shuffled);
        EXPECT_TRUE(result.pending.isEmpty());
        // Whole events are compared, so a difference in any field that event equality covers shows
        // up, not just in the content.
        ASSERT_EQ(byId(result.events), expected) << "round " << round;
        for (const auto& e : result.events) {
            // An event never lists itself as a revision, and the list stays sorted. Without a
            // fixed order, equal sets of revisions could compare as different events.
            EXPECT_FALSE(e.revisionEventIDs.contains(e.eventID));
            EXPECT_TRUE(std::is_sorted(e.revisionEventIDs.begin(), e.revisionEventIDs.end()));
        }
    }
}

// Property: a base and any set of its revisions (chains included, times tied,
// undated or missing) fold to the same single event whatever their arrival
// order, also when the revisions come first and wait as pending.
TEST(ConversationEvent, AnyArrivalOrderFoldsToTheSameEvent)
{
    std::mt19937 rng(424242);
    // Gives 0 to n - 1. n must be above zero, since it is the divisor.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int round = 0; round < 400; ++round) {
        QList<SessionConversationEvent> batch;
        SessionConversationEvent base;
        base.eventID = QStringLiteral("B");
        base.type = QStringLiteral("assistant.output");
        base.source = QStringLiteral("native");
        base.content = QStringLiteral("base");
        base.at = QStringLiteral("100");
        // About half the bases have a reply target while no revision has one, so the fold must
        // carry it over from the base each time.
        if (pick(2)) base.replyTo = SessionReplyTo{QStringLiteral("q"), QStringLiteral("owner")};
        batch << base;
        QStringList revisionIds;
        const int count = 1 + pick(6);
        for (int k = 0; k < count; ++k) {
            SessionConversationEvent r;
            // Ids run from r000 to r999. The padding makes text order equal number order, and the
            // random draw lets a later revision have a smaller id than the one it revises.
            r.eventID = QStringLiteral("r%1").arg(pick(1000), 3, 10, QLatin1Char('0'));
            // A repeated id is skipped, so a round may hold fewer than count revisions. The first
            // draw cannot repeat, so there is at least one.
            if (revisionIds.contains(r.eventID)) continue;
            r.type = QStringLiteral("assistant.output");
            r.source = QStringLiteral("native");
            r.content = QStringLiteral("v") + r.eventID;
            // Revises the base or an earlier revision; times often tie or are absent.
            r.revisionOf = revisionIds.isEmpty() || pick(2) ? QStringLiteral("B") : revisionIds[pick(int(revisionIds.size()))];
            // A quarter of the revisions have no time and a quarter use a date text worth 120
            // seconds. The rest get 100, 110 or 120 as a number, so two revisions can tie at 120
            // with different texts, and one can tie with the base at 100. Comparing the texts
            // instead of the seconds would break such ties wrongly.
            const int time = pick(4);
            if (time == 0) r.at.reset();
            else if (time == 1) r.at = QStringLiteral("1970-01-01 00:02:00"); // 120 as a date text
            else r.at = QString::number(100 + 10 * pick(3));
            // With renderAs set on only some revisions, a wrong winner shows in more than the
            // content.
            if (pick(3) == 0) r.renderAs = QStringLiteral("activity");
            revisionIds << r.eventID;
            batch << r;
        }
        // The batch lists the base first and each revision after its target, which makes this the
        // plain order that the shuffles are measured against.
        const auto reference = SessionRevisionFold::fold(batch);
        ASSERT_TRUE(reference.pending.isEmpty());
        // Stops the test before element 0 is read from a list that could be empty.
        ASSERT_EQ(reference.events.size(), 1);
        const SessionConversationEvent& folded = reference.events[0];
        EXPECT_EQ(folded.eventID, "B");
        EXPECT_EQ(folded.at, QString("100"));
        EXPECT_FALSE(folded.revisionOf);
        QStringList sortedIds = revisionIds;
        sortedIds.sort();
        EXPECT_EQ(folded.revisionEventIDs, sortedIds); // sorted, unique, never B

        for (int shuffle = 0; shuffle < 8; ++shuffle) {
            QList<SessionConversationEvent> order = batch;
            std::shuffle(order.begin(), order.end(), rng);
            // With a single event on each side the lists can be compared directly, without a map
            // by id.
            ASSERT_EQ(SessionRevisionFold::fold(order).events, reference.events) << "round " << round;
            // Revisions first (pending), the base later with the rest.
            const qsizetype basePos = order.indexOf(base);
            // Everything before the base is a revision, so no event can come out yet. When the
            // base is shuffled to the front this part is empty, and the second call then does the
            // whole work.
            const auto early = SessionRevisionFold::fold(order.mid(0, basePos));
            EXPECT_TRUE(early.events.isEmpty());
            // Pending revisions are handed back to the next fold by the caller. If they were not
            // passed on, those that arrived early would be missing from the result.
            const auto late = SessionRevisionFold::fold(order.mid(basePos), early.pending);
            ASSERT_EQ(late.events, reference.events) << "round " << round;
            EXPECT_TRUE(late.pending.isEmpty());
        }
    }
}

TEST(ConversationEvent, RevisionWithoutBaseIsPending)
{
    const auto r = event(R"({"eventId":"R","type":"t","source":"s","revisionOf":"missing"})");
    // A revision whose base is unknown is neither shown as an event of its own nor lost; it moves
    // to pending.
    const auto result = SessionRevisionFold::fold({r});
    EXPECT_TRUE(result.events.isEmpty());
    ASSERT_EQ(result.pending.size(), 1);
    // It folds once its base arrives.
    const auto later = SessionRevisionFold::fold({event(R"({"eventId":"missing","type":"t","source":"s"})")}, result.pending);
    ASSERT_EQ(later.events.size(), 1);
    // Neither event has a time here, so folding does not depend on dates.
    EXPECT_EQ(later.events[0].revisionEventIDs, QStringList{"R"});
    EXPECT_TRUE(later.pending.isEmpty());
}

TEST(ConversationTarget, ReadingAndKey)
{
    // A machine of the wrong kind is read as an empty text, yet a target without the machine key
    // is refused below, and so is a cli of the wrong kind.
    const auto t = SessionConversationTarget::fromJson(eventObj(R"({"machine":7,"cli":"codex","id":"a|b"})"));
    EXPECT_EQ(t.machine, "");
    // The key joins machine, cli and id with bars. The empty machine leaves a leading bar, and the
    // id goes in last and unescaped, so its own bar stays in the key.
    EXPECT_EQ(t.workspaceKey(), "|codex|a|b");
    EXPECT_EQ((SessionConversationTarget{"server", "codex", "a1"}).workspaceKey(), "server|codex|a1");
    EXPECT_THROW(SessionConversationTarget::fromJson(eventObj(R"({"cli":"codex","id":"a"})")), JsonError);
    EXPECT_THROW(SessionConversationTarget::fromJson(eventObj(R"({"machine":"m","cli":1,"id":"a"})")), JsonError);
    EXPECT_EQ(roundTrip<SessionConversationTarget>(eventObj(R"({"machine":"m","cli":"c","id":"i"})")),
              eventObj(R"({"machine":"m","cli":"c","id":"i"})"));
}

TEST(MessageAttachment, ReadingWritingAndPreview)
{
    // The size must be a number; the text "3" is not converted.
    EXPECT_THROW(SessionMessageAttachment::fromJson(eventObj(R"({"attachmentId":"a","name":"n","mime":"m","size":"3"})")),
                 JsonError);
    // A null tails counts as absent and is left out on writing.
    EXPECT_EQ(roundTrip<SessionMessageAttachment>(eventObj(R"({"attachmentId":"a","name":"n","mime":"m","size":3,"tails":null})")),
              eventObj(R"({"attachmentId":"a","name":"n","mime":"m","size":3})"));
    EXPECT_EQ(roundTrip<SessionMessageAttachment>(eventObj(R"({"attachmentId":"a","name":"n","mime":"m","size":3,"localPreviewID":"p","tails":["x"]})")),
              eventObj(R"({"attachmentId":"a","name":"n","mime":"m","size":3,"localPreviewID":"p","tails":["x"]})"));

    struct Case {
        const char* name;
        const char* mime;
        bool preview;
    };
    // Either the mime type or the file extension is enough, both without regard to case: a.bin
    // passes by its type and PHOTO.JPG by its name. SVG is refused although its type starts with
    // image/. In dir.png/file the ending belongs to the folder and does not count.
    const Case cases[] = {{"a.bin", "IMAGE/PNG", true},          {"PHOTO.JPG", "application/octet-stream", true},
                          {"pic.svg", "image/svg+xml", false},    {"a.jpg", "image/jpg", true},
                          {"dir.png/file", "text/plain", false}, {"noext", "text/plain", false}};
    for (const Case& c : cases) {
        SessionMessageAttachment a{"id", c.name, c.mime, 1, std::nullopt, std::nullopt};
        EXPECT_EQ(a.canPreview(), c.preview) << c.name;
    }
    SessionMessageAttachment a{"id", "n", "m", 1, std::nullopt, QString("x")};
    SessionMessageAttachment b{"id", "n", "m", 1, std::nullopt, QString("y")};
    // The two differ only in their last member. Equality sees that, but id() does not, so the same
    // id does not mean the same contents.
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id(), b.id());
}

TEST(MessageAttachment, FromStagedAttachment)
{
    const auto staged = SessionAttachment::fromJson(eventObj(
        R"({"attachmentId":"a1","machine":"server","cli":"codex","id":"s","name":"x.png","mime":"image/png","size":9,
            "sha256":"00","absolutePath":"/tmp/x.png","reference":"ref"})"));
    // The location is read from absolutePath but written as path, so the written form does not
    // repeat the key it came from.
    EXPECT_EQ(staged.path, "/tmp/x.png");
    EXPECT_EQ(staged.toJson().value("path").toString(), "/tmp/x.png");
    EXPECT_FALSE(staged.toJson().contains("absolutePath"));
    // Only the id, name, mime type and size pass into the message. The path, the hash and the
    // reference of the staged file stay behind.
    EXPECT_EQ(SessionMessageAttachment::from(staged).toJson(),
              eventObj(R"({"attachmentId":"a1","name":"x.png","mime":"image/png","size":9})"));
    EXPECT_THROW(SessionAttachment::fromJson(eventObj(R"({"attachmentId":"a1","machine":"server","cli":"codex","id":"s",
                                                   "name":"x","mime":"m","size":9,"sha256":"00"})")),
                 JsonError);
}

TEST(Receipt, ReadingFallbacksAndWriting)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // An absent or null status falls back to state, and then to "unknown"; stage falls back to
    // detail in the same way. The value keeps its letter case, as Delivered shows. Fallback names
    // are never written back.
    const Case cases[] = {
        {"{}", R"({"status":"unknown"})"},
        {R"({"state":"Delivered"})", R"({"status":"Delivered"})"},
        {R"({"status":"held","state":"failed"})", R"({"status":"held"})"},
        {R"({"status":"accepted","detail":"terminal_written"})", R"({"status":"accepted","stage":"terminal_written"})"},
        {R"({"status":null,"state":"sending","stage":null,"detail":"x"})", R"({"status":"sending","stage":"x"})"},
        {R"({"clientEventId":"c","status":"s","stage":"g","transportStage":"t","error":"e","code":"k","message":"m",
            "cleared":{"kind":"agent_view","partial":true},"draft":"d","deliveryMode":"queued","notCleared":true,"settled":false})",
         R"({"clientEventId":"c","status":"s","stage":"g","transportStage":"t","error":"e","code":"k","message":"m",
            "cleared":{"kind":"agent_view","partial":true},"draft":"d","deliveryMode":"queued","notCleared":true,"settled":false})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundTrip<SessionConversationReceipt>(eventObj(c.in)), eventObj(c.out)) << c.in;

    // Only absence or null leads to the fallback. A status of the wrong kind throws even though a
    // readable state stands beside it.
    EXPECT_THROW(SessionConversationReceipt::fromJson(eventObj(R"({"status":3,"state":"ok"})")), JsonError);
    EXPECT_THROW(SessionConversationReceipt::fromJson(eventObj(R"({"notCleared":"yes"})")), JsonError);
    EXPECT_THROW(SessionConversationReceipt::fromJson(eventObj(R"({"cleared":{"text":"abc"}})")), JsonError);
}

TEST(Receipt, DerivedRules)
{
    auto r = [](const char* text) { return SessionConversationReceipt::fromJson(eventObj(text)); };
    // The status is compared without regard to case, but the stage must match exactly. Either
    // stage or transportStage may carry it, and stage may itself have come from detail.
    EXPECT_TRUE(r(R"({"status":"accepted","detail":"terminal_written"})").isTerminalWritten());
    EXPECT_TRUE(r(R"({"status":"ACCEPTED","transportStage":"terminal_written"})").isTerminalWritten());
    EXPECT_FALSE(r(R"({"status":"accepted","stage":"TERMINAL_WRITTEN"})").isTerminalWritten());
    EXPECT_FALSE(r(R"({"status":"failed","stage":"terminal_written"})").isTerminalWritten());

    // A message held at the input box gives an empty draft text when none was sent, which differs
    // from no draft at all. The code is matched exactly, so the upper-case one below gives none.
    EXPECT_EQ(r(R"({"status":"held","code":"waiting_for_input_box"})").heldDraft(), QString(""));
    EXPECT_FALSE(r(R"({"status":"held","code":"waiting_for_input_box"})").heldClearFailed());
    // Needs both the input box code and notCleared. A message held for the main view does not
    // count as a failed clear, though its input box can still be cleared.
    EXPECT_TRUE(r(R"({"status":"held","code":"waiting_for_input_box","notCleared":true})").heldClearFailed());
    EXPECT_FALSE(r(R"({"status":"held","code":"waiting_for_main_view","notCleared":true})").heldClearFailed());
    EXPECT_TRUE(r(R"({"status":"held","code":"waiting_for_main_view"})").canClearInputBox());
    EXPECT_FALSE(r(R"({"status":"held","code":"WAITING_FOR_INPUT_BOX"})").heldDraft());

    // The code alone makes a held message queued, but waiting until the turn ends also requires
    // the delivery mode queued.
    EXPECT_FALSE(r(R"({"status":"held","code":"queued_until_turn_end"})").isQueuedUntilTurnEnd());
    EXPECT_TRUE(r(R"({"status":"held","code":"queued_until_turn_end"})").heldQueued());
    EXPECT_TRUE(r(R"({"status":"Held","code":"queued_until_turn_end","deliveryMode":"queued"})").isQueuedUntilTurnEnd());

    // An unconfirmed message is settled either by its flag or by the code restarted_while_typing,
    // which wins even over settled being false. Any other status is not an unknown outcome,
    // settled or not.
    EXPECT_FALSE(r(R"({"status":"acceptance_unconfirmed","settled":false})").isSettledUnknownOutcome());
    EXPECT_TRUE(r(R"({"status":"acceptance_unconfirmed","settled":true})").isSettledUnknownOutcome());
    EXPECT_TRUE(r(R"({"status":"acceptance_unconfirmed","settled":false,"code":"restarted_while_typing"})").isSettledUnknownOutcome());
    EXPECT_FALSE(r(R"({"status":"held","settled":true})").isSettledUnknownOutcome());

    // The error comes before the stage when both are present.
    EXPECT_EQ(r(R"({"error":"x","stage":"y"})").detail(), QString("x"));
    EXPECT_EQ(r(R"({"stage":"y"})").detail(), QString("y"));
    EXPECT_EQ(r(R"({"state":"q"})").state(), "q");
}

TEST(HelperRecords, ReadingAndWriting)
{
    // A notice never fails for lack of a status: it takes the kind, and without one an empty text.
    EXPECT_EQ(roundTrip<SessionHelperNotice>(eventObj(R"({"kind":"system"})")), eventObj(R"({"status":"system","kind":"system"})"));
    EXPECT_EQ(roundTrip<SessionHelperNotice>(eventObj("{}")), eventObj(R"({"status":""})"));
    EXPECT_EQ(roundTrip<SessionHelperNotice>(eventObj(R"({"status":null,"kind":null,"helper":{},"system":true,"pageUrl":"u"})")),
              eventObj(R"({"status":"","helper":{},"system":true,"pageUrl":"u"})"));
    // An empty helper object is a helper without a title, while null means no helper. Code that
    // asks whether one is present must keep the two apart.
    const auto report = SessionHelperReport::fromJson(eventObj(R"({"status":"s","summary":"m","helper":{}})"));
    ASSERT_TRUE(report.helper);
    EXPECT_FALSE(report.helper->title);
    EXPECT_FALSE(SessionHelperReport::fromJson(eventObj(R"({"status":"s","summary":"m","helper":null})")).helper);
    // A report is stricter than a notice: it cannot be read without its summary.
    EXPECT_THROW(SessionHelperReport::fromJson(eventObj(R"({"status":"s"})")), JsonError);
    EXPECT_THROW(SessionHelperNotice::fromJson(eventObj(R"({"system":"yes"})")), JsonError);
}
