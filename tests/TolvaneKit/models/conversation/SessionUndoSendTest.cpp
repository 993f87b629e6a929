/*
 * Checks the rules for taking back a sent message. An undo is recorded as an owner message with a
 * fixed notice text; project hides such notices, marks the messages they name as unsent, and may
 * offer one notice for resuming. The current time is passed in, so ages are exact. The last test
 * covers reading a terminal write from receipts and deciding whether a queued message can still be
 * cancelled.
 */
#include "TolvaneKit/models/conversation/SessionUndoSend.h"

#include "support/RunTask.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// The time is written as plain epoch seconds and the argument is an age, so a larger number means
// an older message and a negative one lies in the future.
SessionConversationEvent msg(const QString& id, qint64 secondsBeforeNow, const QString& type = QStringLiteral("user.message"),
                             const QString& content = QStringLiteral("hi"))
{
    SessionConversationEvent e;
    e.eventID = id;
    e.at = QString::number(kNow.toSecsSinceEpoch() - secondsBeforeNow);
    e.type = type;
    e.source = QStringLiteral("protocol");
    e.content = content;
    return e;
}

// What makes this a notice is the exact content. undoOf names the message being taken back and may
// be absent.
SessionConversationEvent notice(const QString& id, qint64 secondsBeforeNow, std::optional<QString> undoOf)
{
    SessionConversationEvent e = msg(id, secondsBeforeNow, QStringLiteral("user.message"), SessionUndoSend::notice);
    e.undoOf = undoOf;
    return e;
}

} // namespace

TEST(SessionUndoSend, ResumeWindowAtTheEdges)
{
    struct Case {
        const char* name;
        qint64 age;
        bool offered;
    };
    // The offer holds for ages from 0 up to but not including 600 seconds, and a notice dated one
    // second ahead gets none.
    for (const Case& c : {Case{"599 s", 599, true}, Case{"600 s", 600, false}, Case{"future", -1, false},
                          Case{"just now", 0, true}}) {
        SCOPED_TRACE(c.name);
        const auto p = SessionUndoSend::project({msg("m1", 700), notice("n1", c.age, QStringLiteral("m1"))}, kNow, true);
        EXPECT_EQ(p.resumeEventID.has_value(), c.offered);
        // The notice is hidden and m1 stays unsent at any age; only the resume offer expires.
        EXPECT_EQ(p.events.size(), 1);
        EXPECT_TRUE(p.unsentEventIDs.contains("m1"));
    }
}

TEST(SessionUndoSend, ProjectionRules)
{
    // No notice: the list itself (ordered), nothing unsent.
    const QList<SessionConversationEvent> plain{msg("a", 20), msg("b", 10)};
    // The last argument states that the list is already in time order. The call after this one
    // passes false with the newer message first, and the projection sorts it.
    const auto none = SessionUndoSend::project(plain, kNow, true);
    EXPECT_EQ(none, SessionUndoSendProjection::plain(plain));
    const auto ordered = SessionUndoSend::project({msg("b", 10), msg("a", 20)}, kNow, false);
    EXPECT_EQ(ordered.events.first().eventID, "a");

    // Not a notice: agent or system origin, or one character off.
    SessionConversationEvent agent = notice("n", 5, QStringLiteral("a"));
    agent.origin = QStringLiteral("agent");
    SessionConversationEvent off = notice("n2", 5, QStringLiteral("a"));
    // Dropping the last character is enough to make it an ordinary message, so the text must match
    // in full.
    off.content = SessionUndoSend::notice.chopped(1);
    EXPECT_FALSE(SessionUndoSend::isUndoNotice(agent));
    EXPECT_FALSE(SessionUndoSend::isUndoNotice(off));
    // Neither event counts as a notice, so both stay visible as normal rows.
    EXPECT_EQ(SessionUndoSend::project({agent, off}, kNow, true).events.size(), 2);

    // Without undoOf the notice is hidden and hides nothing (still a local bubble).
    const auto bubble = SessionUndoSend::project({msg("a", 20), notice("outbox-x", 5, std::nullopt)}, kNow, true);
    // The row left is "a". Without a target id there is nothing to mark as unsent.
    EXPECT_EQ(bubble.events.size(), 1);
    EXPECT_TRUE(bubble.unsentEventIDs.isEmpty());

    // Two notices: both hidden, both unsent, only the newer can resume.
    const auto two = SessionUndoSend::project(
        {msg("a", 100), notice("n1", 90, QStringLiteral("a")), msg("b", 80), notice("n2", 70, QStringLiteral("b"))}, kNow,
        true);
    EXPECT_EQ(two.unsentEventIDs, (QSet<QString>{"a", "b"}));
    // At 90 and 70 seconds both notices are inside the resume window, so it is being the newest
    // that decides.
    EXPECT_EQ(two.resumeEventID, "n2");

    // An agent reply after the notice keeps the offer; an owner message ends it.
    EXPECT_EQ(SessionUndoSend::project({notice("n", 30, QStringLiteral("a")), msg("r", 20, "assistant.output")}, kNow, true)
                  .resumeEventID,
              "n");
    // The owner message is 20 seconds old and the notice 30, so the owner has already moved on and
    // the offer is withdrawn. The agent reply of the same age above does not do that.
    EXPECT_FALSE(SessionUndoSend::project({notice("n", 30, QStringLiteral("a")), msg("o", 20)}, kNow, true).resumeEventID);
}

TEST(SessionUndoSend, TerminalWriteAndDecisionRules)
{
    // The receipt is delivered and its stage says the text reached the terminal. It counts only
    // for its own client id, so c2 finds nothing.
    SessionConversationEvent receipt = msg("r", 5, QStringLiteral("input.receipt"));
    SessionConversationReceipt r;
    r.clientEventID = QStringLiteral("c1");
    r.status = QStringLiteral("delivered");
    r.stage = QStringLiteral("terminal_written");
    receipt.receipt = r;
    EXPECT_TRUE(SessionUndoSend::hasTerminalWrite("c1", {receipt}));
    EXPECT_FALSE(SessionUndoSend::hasTerminalWrite("c2", {receipt}));

    using R = SessionUndoCancelResult;
    // cancel and stops are what the two callbacks will answer; expected is the overall result, and
    // notices is how often the third callback must run.
    struct Case {
        R cancel;
        bool stops;
        bool expected;
        int notices;
    };
    // A successful cancel is enough by itself. If typing has already begun the result depends on
    // the stop, and a failed cancel stays a failure even though a stop would have worked. The
    // notice is sent once exactly when the result is true.
    for (const Case& c : {Case{R::cancelled, false, true, 1}, Case{R::alreadyTyping, true, true, 1},
                          Case{R::alreadyTyping, false, false, 0}, Case{R::failed, true, false, 0}}) {
        int notices = 0;
        // The coroutine lambdas are temporaries that hold their captures, so the task has to
        // finish within this statement; runTask returns its result before they are destroyed.
        const bool result = test::runTask(SessionUndoSend::cancelOutbox(
            [c]() -> QCoro::Task<R> { co_return c.cancel; }, [c]() -> QCoro::Task<bool> { co_return c.stops; },
            [&notices]() -> QCoro::Task<void> {
                ++notices;
                co_return;
            }));
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(notices, c.notices);
    }
}
