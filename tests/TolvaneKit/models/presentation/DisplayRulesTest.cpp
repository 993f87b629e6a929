// Display rules of conversation events.
#include "../chat/EventBuilder.h"

#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionDeliveryMark.h"
#include "TolvaneKit/models/presentation/SessionReceiptPresentation.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;
namespace Display = tolvane::SessionConversationDisplay;
using EventRole = SessionConversationEventRole;
using Prov = SessionConversationEventProvenance;

TEST(DisplayRules, PresentationTable)
{
    struct Case {
        const char* event;
        EventRole role;
        Prov provenance;
        // Title and content are UTF-8 bytes, since some hold emoji or curly quotes, and are
        // converted with fromUtf8 before they are compared.
        const char* title;
        const char* content;
    };
    // The source can outweigh the type: a user.message from the terminal becomes a system row,
    // stripped of its color codes and bell. A <user_request> element, in either case, reduces the
    // text to what is inside it, and displayContent replaces content. Receipt statuses are read
    // without regard to case, and the stage outcome_unknown turns even a failed receipt into
    // "Confirmation pending". A helper report joins summary and details with an empty line.
    // Without content, the row gets a general sentence.
    const Case cases[] = {
        {R"({"eventId":"e","type":"user.message","source":"terminal","content":"\u001b[31mred\u001b[0m text\u0007 "})",
         EventRole::system, Prov::observedTerminal, "Observed terminal output", "red text"},
        {R"({"eventId":"e","type":"assistant.output","source":"native","content":"hi"})", EventRole::assistant,
         Prov::nativeProvider, "Assistant", "hi"},
        {R"({"eventId":"e","type":"tool.handoff.audit","source":"protocol","content":"x"})", EventRole::system,
         Prov::sessionProtocol, "Handoff audit", "x"},
        {R"({"eventId":"e","type":"error","source":"protocol","code":"turn_failed"})", EventRole::system,
         Prov::sessionProtocol, "Failed turn", "Session event: error"},
        {R"({"eventId":"e","type":"error","source":"protocol","code":"other","content":"boom"})", EventRole::system,
         Prov::sessionProtocol, "Session error", "boom"},
        {R"({"eventId":"e","type":"user.message","source":"protocol","content":"pre <user_request>  do it </USER_REQUEST> post"})",
         EventRole::user, Prov::sessionProtocol, "You", "do it"},
        {R"({"eventId":"e","type":"user.message","source":"protocol","content":"raw","displayContent":"shown"})",
         EventRole::user, Prov::sessionProtocol, "You", "shown"},
        {R"({"eventId":"e","type":"input.receipt","source":"protocol","receipt":{"status":"DELIVERED"}})", EventRole::system,
         Prov::sessionProtocol, "Delivered", "Provider confirmed receipt."},
        {R"({"eventId":"e","type":"input.receipt","source":"protocol","receipt":{"status":"queued"}})", EventRole::system,
         Prov::sessionProtocol, "Delivery update", "Delivery state: queued"},
        {R"({"eventId":"e","type":"input.receipt","source":"protocol","receipt":{"status":"held"}})", EventRole::system,
         Prov::sessionProtocol, "Waiting for the CLI", "Waiting for the CLI’s question to be answered."},
        {R"({"eventId":"e","type":"input.receipt","source":"protocol","receipt":{"status":"accepted","stage":"terminal_written"}})",
         EventRole::system, Prov::sessionProtocol, "Sent to terminal", "Input written to this session’s terminal."},
        {R"({"eventId":"e","type":"input.receipt","source":"protocol","receipt":{"status":"failed","stage":"outcome_unknown"}})",
         EventRole::system, Prov::sessionProtocol, "Confirmation pending",
         "Waiting for confirmation. Check the conversation before sending again."},
        {R"({"eventId":"e","type":"input.receipt","source":"protocol","content":"own"})", EventRole::system,
         Prov::sessionProtocol, "Delivery update", "own"},
        {R"({"eventId":"e","type":"assistant.output","source":"helper","helperReport":{"status":"done","summary":"S","details":"D","helper":{"title":"Bob"}}})",
         EventRole::system, Prov::sessionProtocol, "🔧 helper update · Bob · done", "S\n\nD"},
        {R"({"eventId":"e","type":"note","source":"native","helperNotice":{"status":"started","system":true,"helper":{"title":"Pages"}},"content":"c"})",
         EventRole::assistant, Prov::nativeProvider, "Tolvane notice · Pages · started", "c"},
        {R"({"eventId":"e","type":"note","source":"helper-notice","content":"c"})", EventRole::system, Prov::sessionProtocol,
         "🔧 helper update · notice", "c"},
        {R"({"eventId":"e","type":"audit","source":"protocol","content":"STATUS ok"})", EventRole::system,
         Prov::sessionProtocol, "🔧 helper update · system · UPDATE", "STATUS ok"},
        {R"({"eventId":"e","type":"audit","source":"transcript","content":"ok"})", EventRole::system, Prov::savedTranscript,
         "Saved transcript observation", "ok"},
    };
    for (const Case& c : cases) {
        // Adds the event's JSON to each failure below, which is the only way to tell the cases
        // apart, as they carry no names.
        SCOPED_TRACE(c.event);
        const auto p = Display::presentation(ev(c.event));
        EXPECT_EQ(p.role, c.role);
        EXPECT_EQ(p.provenance, c.provenance);
        EXPECT_EQ(p.title, QString::fromUtf8(c.title));
        EXPECT_EQ(p.content, QString::fromUtf8(c.content));
    }
    // The summary joins its parts with full stops and does not fold repeats, so "You" is read out
    // twice.
    EXPECT_EQ(Display::presentation(ev(R"({"eventId":"e","type":"user.message","source":"native","content":"hi"})"))
                  .accessibilitySummary(),
              "You. Native provider event. You. hi");
}

TEST(DisplayRules, CodeBlocksAndSegments)
{
    using Kind = SessionConversationContentSegment::Kind;
    // The language word and the line ends next to the fences are not part of the code, which
    // leaves only "let x = 1".
    const auto segments = Display::contentSegments("```swift\nlet x = 1\n```");
    // ASSERT, because the lines below index into the list and must not run when it is empty.
    ASSERT_EQ(segments.size(), 1);
    EXPECT_EQ(segments[0].kind, Kind::code);
    EXPECT_EQ(segments[0].content, "let x = 1");
    EXPECT_TRUE(Display::presentation(output("o", "```swift\nlet x = 1\n```")).isCodeBlock);
    // The text has to end with the closing fence to count as a code block. One line end after it
    // is enough to lose that.
    EXPECT_FALSE(Display::presentation(output("o", "```swift\nlet x = 1\n```\n")).isCodeBlock);

    // A fence that is never closed, as while an answer is still arriving, leaves everything as one
    // text segment with the fence and language word kept.
    const auto unclosed = Display::contentSegments("```py\nprint(1)\nmore");
    ASSERT_EQ(unclosed.size(), 1);
    EXPECT_EQ(unclosed[0].kind, Kind::text);
    EXPECT_EQ(unclosed[0].content, "```py\nprint(1)\nmore");

    // A block opened and closed on one line is code as well, and its first word is then not taken
    // for a language: "inline code" stays whole. The line ends that touched the fences are gone
    // from the text on both sides.
    const auto mixed = Display::contentSegments("intro\n```inline code```\nafter\r\nend");
    ASSERT_EQ(mixed.size(), 3);
    EXPECT_EQ(mixed[0].content, "intro");
    EXPECT_EQ(mixed[1].kind, Kind::code);
    EXPECT_EQ(mixed[1].content, "inline code");
    EXPECT_EQ(mixed[2].content, "after\n\nend"); // CR LF yields an empty line between
}

TEST(DisplayRules, AttachmentPathsInOwnerText)
{
    // The list holds the path tails that may be removed. The second one ends in a dot that the
    // text below does not have, and it still matches.
    SessionMessageAttachment card{"a", "a.png", "image/png", 1, QStringList{"a.png", "dir\\b.txt."}, std::nullopt};
    const QList<SessionMessageAttachment> cards{card};
    struct Case {
        const char* in;
        const char* out;
    };
    // Only paths whose tail belongs to a card are removed, so other.png stays. The directories
    // before the marker go too, in both slash styles, along with quotes or brackets that held
    // nothing else; "(see ...)" keeps its brackets because a word is left inside. A full stop
    // after the path is dropped but a comma stays, and a line left empty disappears: "look", path,
    // "bye" become two lines.
    const Case cases[] = {
        {"see (.cli-attachments/a.png) here", "see here"},
        {"(see .cli-attachments/a.png)", "(see)"},
        {"look\n/home/x/.cli-attachments/a.png.\nbye", "look\nbye"},
        {"/home/x/.cli-attachments/a.png", ""},
        {"keep /tmp/.cli-attachments/other.png", "keep /tmp/.cli-attachments/other.png"},
        {"quoted \"C:\\u\\.cli-attachments\\dir\\b.txt\" end", "quoted end"},
        {"at .cli-attachments/a.png, then", "at, then"},
        {"no marker here", "no marker here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Display::removeCliAttachmentPaths(QString::fromUtf8(c.in), cards), QString::fromUtf8(c.out)) << c.in;
    // Without known tails the text stays.
    EXPECT_EQ(Display::removeCliAttachmentPaths("x .cli-attachments/a.png", {}), "x .cli-attachments/a.png");
    // The owner row applies it with the event's cards.
    auto message = owner("m", "please see .cli-attachments/a.png");
    // The paths are matched against the event's own attachments, so without this line the text
    // would stay as written.
    message.attachments = cards;
    EXPECT_EQ(Display::presentation(message).content, "please see");
}

TEST(DisplayRules, VisibilityAndSanitizing)
{
    // Events from the pane stay hidden even with the flag set. The flag makes the difference only
    // for the helper's event below.
    EXPECT_FALSE(Display::isVisibleInConversation(make("t", "assistant.output", "pane", "x"), true));
    const auto helper = make("h", "assistant.output", "helper", "x");
    EXPECT_FALSE(Display::isVisibleInConversation(helper, false));
    EXPECT_TRUE(Display::isVisibleInConversation(helper, true));
    // Receipts that need no row of their own, not sent and delivered, are hidden in spite of the
    // flag, and the status is read without regard to case. A failed receipt stays visible, and so
    // does a receipt event that carries no receipt.
    EXPECT_FALSE(Display::isVisibleInConversation(receiptEvent("r", "Not_Sent"), true));
    EXPECT_FALSE(Display::isVisibleInConversation(receiptEvent("r", "delivered"), true));
    EXPECT_TRUE(Display::isVisibleInConversation(receiptEvent("r", "failed"), true));
    EXPECT_TRUE(Display::isVisibleInConversation(make("r", "input.receipt", "protocol"), true));

    // The title sequence goes together with its text up to the bell, then the color codes and the
    // control byte 01. The tab inside the line is kept, while blanks and line ends at both ends
    // are trimmed.
    EXPECT_EQ(Display::sanitizeActivityFull("\x1b]0;title\x07  \x1b[1;32mok\x1b[0m\tdone\x01\r\n "), "ok\tdone");
    // A terminal hyperlink may end with ESC and a backslash in place of the bell. The address is
    // dropped and only the visible text is left.
    EXPECT_EQ(Display::sanitizeActivityFull("\x1b]8;;http://x\x1b\\link"), "link");
    // An opening tag without its closing one is not treated as a request, so the tag stays and
    // just the outer blanks go.
    EXPECT_EQ(Display::visibleUserContent("  <USER_REQUEST> open only"), "<USER_REQUEST> open only");
    EXPECT_EQ(Display::shortID("abcdefghijkl"), "abcdefghijkl");
    // Ids up to 12 characters are shown whole. From 13 on, the first 6 and the last 4 are kept
    // around an ellipsis, which makes 11 characters.
    EXPECT_EQ(Display::shortID("abcdefghijklm"), "abcdef…jklm");
}

TEST(DisplayRules, Merging)
{
    const QList<SessionConversationEvent> existing{output("a", "1", QString("10")), output("b", "2", QString("20"))};
    // An event that is already there unchanged leaves the list equal to what it was.
    EXPECT_EQ(Display::merged(existing, {output("a", "1", QString("10"))}), existing);
    // The same id with new content replaces the old event at its place and does not add a second
    // row.
    auto changed = output("a", "1 more", QString("10"));
    const auto m = Display::merged(existing, {changed});
    EXPECT_EQ(ids(m), (QStringList{"a", "b"}));
    EXPECT_EQ(m[0].content, QString("1 more"));
    // A single new event is added in time order.
    EXPECT_EQ(ids(Display::merged(existing, {output("c", "3", QString("15"))})), (QStringList{"a", "c", "b"}));
    // Several, with an empty id and a duplicate inside the batch.
    const auto many = Display::merged(existing, {output("", "x", QString("5")), output("d", "4", QString("30")),
                                                 output("d", "4b", QString("30"))});
    // The event without an id is kept and sorted by its time, 5, to the front. The two events
    // named "d" become one row.
    EXPECT_EQ(ids(many), (QStringList{"", "a", "b", "d"}));
    // Within a batch the later copy of an id wins.
    EXPECT_EQ(many.last().content, QString("4b"));
}

TEST(DeliveryMarks, MakeTable)
{
    using Kind = SessionDeliveryMark::Kind;
    struct Case {
        const char* receipt;
        // No value means that the receipt gives no mark at all, as with a status that is not
        // known.
        std::optional<Kind> kind;
    };
    // Status ignores case but stage does not: "Outcome_Unknown" is not recognized, so that
    // accepted receipt falls back to queued. Failed goes before the stage here, while the
    // presentation table above words the same pair as "Confirmation pending". A held receipt with
    // queued_until_turn_end is queued only if deliveryMode is "queued" too; with "now" it is
    // waiting. Accepted alone is queued and becomes sent once the stage is terminal_written.
    const Case cases[] = {
        {R"({"status":"DeLivered"})", Kind::delivered},
        {R"({"status":"failed","stage":"outcome_unknown"})", Kind::notDelivered},
        {R"({"status":"accepted","stage":"outcome_unknown"})", Kind::pending},
        {R"({"status":"accepted","stage":"Outcome_Unknown"})", Kind::queued},
        {R"({"status":"held","code":"queued_until_turn_end","deliveryMode":"queued"})", Kind::queued},
        {R"({"status":"held","code":"queued_until_turn_end","deliveryMode":"now"})", Kind::waiting},
        {R"({"status":"accepted"})", Kind::queued},
        {R"({"status":"accepted","stage":"terminal_written"})", Kind::sent},
        {R"({"status":"acceptance_unconfirmed"})", Kind::pending},
        {R"({"status":"not_sent"})", Kind::notSent},
        {R"({"status":"sending"})", Kind::sending},
        {R"({"status":"mystery"})", std::nullopt},
    };
    for (const Case& c : cases) {
        auto e = make("r", "input.receipt", "protocol");
        e.receipt = SessionConversationReceipt::fromJson(json::parseObject(QByteArray(c.receipt)));
        const auto mark = SessionDeliveryMark::make(e);
        // ASSERT keeps the next lines from reading an empty optional: once both sides agree, a
        // mark that exists means the expected kind exists too.
        ASSERT_EQ(mark.has_value(), c.kind.has_value()) << c.receipt;
        if (mark) {
            EXPECT_EQ(mark->kind, *c.kind) << c.receipt;
            // The mark carries the whole receipt event and not just its kind, so a caller can get
            // back to the details.
            EXPECT_EQ(mark->receipt, e);
        }
    }
    // An event of the receipt type without a receipt in it gives no mark.
    EXPECT_FALSE(SessionDeliveryMark::make(make("r", "input.receipt", "protocol")));
    EXPECT_EQ(SessionDeliveryMark::label(Kind::delivered), "✓ Delivered");
    EXPECT_EQ(SessionDeliveryMark::label(Kind::sending), "Sending…");

    SessionConversationReceipt routine;
    routine.status = "delivered";
    EXPECT_TRUE(SessionReceiptPresentation::isRoutineConfirmation(routine));
    // An error text makes even a delivered receipt more than routine.
    routine.error = "late";
    EXPECT_FALSE(SessionReceiptPresentation::isRoutineConfirmation(routine));
}

TEST(DeliveryMarks, MarkByScan)
{
    auto message = owner("m1", "hi");
    // The message now has two names, its event id m1 and its client id c1, and a receipt may refer
    // to either.
    message.clientEventID = "c1";
    // r1 matches by event id and r2, which has no event id to compare, by client id. r3 shares the
    // client id but names another event id, and that mismatch rules it out.
    const QList<SessionConversationEvent> events{message, receiptEvent("r1", "accepted", QString("m1")),
                                                 receiptEvent("r2", "delivered", std::nullopt, QString("c1")),
                                                 receiptEvent("r3", "failed", QString("other"), QString("c1"))};
    const auto mark = SessionDeliveryMark::mark(message, events);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->receipt.eventID, "r2"); // r3 names another message
    // No receipt in the list refers to "o", so it has no mark.
    EXPECT_FALSE(SessionDeliveryMark::mark(output("o"), events));
}
