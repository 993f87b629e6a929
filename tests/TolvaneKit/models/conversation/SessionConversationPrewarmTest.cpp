/*
 * Checks that a history prepared ahead of display follows the same rules as one built directly:
 * events sorted by time, with matching metadata, undo projection and lookup index. It also checks
 * how many rows are rendered in advance. The rendered-row counter is shared by all calls, so it is
 * reset before a count that must be exact.
 */
#include "TolvaneKit/models/conversation/SessionConversationPrewarm.h"

#include "support/RunTask.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// The source follows from the type: owner messages come from "protocol", everything else from
// "native".
SessionConversationEvent prewarmEvent(const QString& id, int second, const QString& type, const QString& content)
{
    SessionConversationEvent e;
    e.eventID = id;
    e.at = QDateTime::fromSecsSinceEpoch(1'800'000'000 + second, Qt::UTC).toString(Qt::ISODate);
    e.type = type;
    e.source = type == QLatin1String("user.message") ? QStringLiteral("protocol") : QStringLiteral("native");
    e.content = content;
    return e;
}

} // namespace

TEST(SessionConversationPrewarm, PreparedHistoryMatchesTheStoreRules)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'100, Qt::UTC);
    // The notice is 50 seconds old at the chosen "now", which is recent enough for the resume
    // offer expected below.
    SessionConversationEvent noticeEvent = prewarmEvent("n", 50, "user.message", SessionUndoSend::notice);
    noticeEvent.undoOf = QStringLiteral("u");
    // Given as seconds 20, 10, 50, so preparing has to sort it into u, b, n.
    const QList<SessionConversationEvent> unordered{prewarmEvent("b", 20, "assistant.output", "**two**"),
                                                    prewarmEvent("u", 10, "user.message", "one"), noticeEvent};
    SessionConversationPrewarm::resetRenderedRowCount();
    const SessionConversationPreparedHistory prepared =
        SessionConversationPrewarm::buildPreparedHistory(unordered, QStringLiteral("server"), 0, now);
    EXPECT_EQ(SessionConversationPrewarm::renderedRowCount(), 0) << "a render limit of 0 renders nothing";
    ASSERT_EQ(prepared.events.size(), 3);
    EXPECT_EQ(prepared.events.first().eventID, "u");
    EXPECT_EQ(prepared.metadata, ConversationEventMetadata::build(prepared.events));
    EXPECT_TRUE(prepared.metadata.hasUndoNotice);
    // Three events become two shown rows: the notice is hidden, while "u" stays visible and is
    // marked as unsent.
    EXPECT_EQ(prepared.undoSendProjection.events.size(), 2);
    EXPECT_TRUE(prepared.undoSendProjection.unsentEventIDs.contains("u"));
    EXPECT_EQ(prepared.undoSendProjection.resumeEventID, "n");
    EXPECT_EQ(prepared.lookupIndex, SessionConversationLookupIndex(prepared.events));

    // The off-thread form gives the same, and rows are warmed up to the limit.
    const SessionConversationPreparedHistory async = test::runTask(
        SessionConversationPrewarm::prepare(unordered, QStringLiteral("server"), 300, now));
    EXPECT_EQ(async.events, prepared.events);
    // The counter was 0 after the call with limit 0 and has not been reset since, so any increase
    // comes from this preparation.
    EXPECT_GT(SessionConversationPrewarm::renderedRowCount(), 0);

    QList<SessionConversationEvent> many;
    for (int i = 0; i < 40; ++i) many.append(prewarmEvent(QStringLiteral("m%1").arg(i), i, "assistant.output", "row"));
    SessionConversationPrewarm::resetRenderedRowCount();
    // Forty rows are offered with a limit of five. They share the text "row", yet the count must
    // still be five.
    SessionConversationPrewarm::warmRenderCacheSync(many, {}, QStringLiteral("server"), 5);
    EXPECT_EQ(SessionConversationPrewarm::renderedRowCount(), 5) << "the newest five rows";
}
