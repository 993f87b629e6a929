// The incremental activity fold against the whole fold: a conversation that
// grows event by event through a sliding window, with replies, revisions,
// narration, helper traffic and events changed in place, must fold the same
// both ways at every step.
#include "EventBuilder.h"

#include "TolvaneKit/models/chat/ChatActivityGroups.h"

#include <gtest/gtest.h>

#include <random>

using namespace tolvane;
using namespace tolvane::test;

namespace {

QString foldShape(const QList<ChatTimelineItem>& items)
{
    QStringList out;
    for (const auto& item : items) {
        if (const auto* g = item.groupValue()) {
            QStringList inner;
            for (const auto& e : g->events) inner << e.eventID;
            out << QStringLiteral("[%1%2%3]")
                       .arg(inner.join(QLatin1Char(' ')))
                       .arg(g->receipts.isEmpty() ? QString() : QStringLiteral(" +%1r").arg(g->receipts.size()))
                       .arg(g->isTrailing ? QStringLiteral(" t") : QString());
        } else {
            out << item.eventValue()->eventID;
        }
    }
    return out.join(QLatin1Char(' '));
}

/// A conversation that keeps turning: questions, answers replying to them,
/// revisions of earlier answers, narrated notes, tools, receipts and helpers.
class RandomConversation {
public:
    explicit RandomConversation(unsigned seed)
        : m_rng(seed)
    {
    }

    SessionConversationEvent next()
    {
        const QString id = QStringLiteral("e%1").arg(m_next++);
        const QString earlier = m_next > 1 ? QStringLiteral("e%1").arg(m_rng() % (m_next - 1)) : id;
        switch (m_rng() % 14) {
        case 0:
        case 1: {
            m_question = id;
            return owner(id, "question " + id);
        }
        case 2:
        case 3: {
            auto e = output(id, "answer " + id);
            if (m_question) e.replyTo = SessionReplyTo{*m_question, QStringLiteral("owner")};
            m_lastOutput = id;
            return e;
        }
        case 4: {
            // A revision of an earlier answer, maybe far back.
            auto e = output(id, "revised");
            e.revisionOf = m_rng() % 2 && m_lastOutput ? *m_lastOutput : earlier;
            if (m_question && m_rng() % 2) e.replyTo = SessionReplyTo{*m_question, QStringLiteral("owner")};
            return e;
        }
        case 5: {
            auto e = output(id, "note");
            e.turnNarration = m_rng() % 2 == 0;
            m_lastOutput = id;
            return e;
        }
        case 6: return tool(id, m_rng() % 2 ? "$ make" : "Read · x");
        case 7: return thinking(id);
        case 8: return receiptEvent(id, m_rng() % 2 ? "delivered" : "held", std::nullopt, QString("c"));
        case 9: return make(id, "audit.trail", "protocol", "x");
        case 10: return owner(id, "[bot — helper, not from Vesk] status");
        case 11: {
            auto e = output(id, "done");
            e.replyTo = SessionReplyTo{earlier, m_rng() % 2 ? "agent" : "system"};
            return e;
        }
        case 12: {
            auto e = owner(id, "edited question");
            if (m_rng() % 2) e.revisionOf = earlier;
            else e.revisionEventIDs = {earlier};
            return e;
        }
        default: {
            auto e = output(id, "answer");
            e.revisionEventIDs = {earlier};
            return e;
        }
        }
    }

    unsigned roll() { return m_rng(); }

private:
    std::mt19937 m_rng;
    int m_next = 0;
    std::optional<QString> m_question;
    std::optional<QString> m_lastOutput;
};

} // namespace

TEST(IncrementalFold, SlidingWindowFoldsAsTheWhole)
{
    for (unsigned seed = 1; seed <= 60; ++seed) {
        RandomConversation conversation(seed);
        QList<SessionConversationEvent> all;
        const qsizetype window = 1 + qsizetype(conversation.roll() % 60);
        bool expand = conversation.roll() % 4 == 0;
        ChatActivityGroups::FoldCache cache;
        for (int step = 0; step < 160; ++step) {
            const unsigned arrivals = 1 + conversation.roll() % 3;
            for (unsigned a = 0; a < arrivals; ++a) all.append(conversation.next());
            if (conversation.roll() % 12 == 0) {
                // An event of the window changes in place (a streamed answer grows).
                const qsizetype at = all.size() - 1 - qsizetype(conversation.roll() % std::min<qsizetype>(window, all.size()));
                all[at].content = all[at].content.value_or(QString()) + QStringLiteral(" more");
                if (conversation.roll() % 2) all[at].turnNarration = !all[at].turnNarration.value_or(false);
            }
            if (conversation.roll() % 25 == 0) expand = !expand;
            const QList<SessionConversationEvent> shown = all.mid(std::max<qsizetype>(0, all.size() - window));
            const QList<ChatTimelineItem> whole = ChatActivityGroups::fold(shown, expand);
            const QList<ChatTimelineItem> incremental = ChatActivityGroups::fold(shown, expand, cache);
            ASSERT_EQ(foldShape(incremental), foldShape(whole)) << "seed " << seed << " step " << step;
            ASSERT_TRUE(incremental == whole) << "seed " << seed << " step " << step;
        }
    }
}

TEST(IncrementalFold, AnAppendedEventFoldsItsOwnStretch)
{
    // Questions answered with a tool step between: every question starts a
    // stretch no id links across.
    QList<SessionConversationEvent> all;
    auto turn = [&all](int n) {
        const QString question = QStringLiteral("q%1").arg(n);
        all << owner(question, "question") << tool(QStringLiteral("t%1").arg(n));
        auto answer = output(QStringLiteral("a%1").arg(n));
        answer.replyTo = SessionReplyTo{question, QStringLiteral("owner")};
        all << answer;
    };
    for (int n = 0; n < 200; ++n) turn(n);
    ChatActivityGroups::FoldCache cache;
    const qsizetype window = 300;
    (void)ChatActivityGroups::fold(all.mid(all.size() - window), false, cache);
    EXPECT_EQ(cache.refolded, window);
    for (int n = 200; n < 220; ++n) {
        turn(n);
        const QList<SessionConversationEvent> shown = all.mid(all.size() - window);
        const QList<ChatTimelineItem> incremental = ChatActivityGroups::fold(shown, false, cache);
        ASSERT_TRUE(incremental == ChatActivityGroups::fold(shown, false)) << n;
        // The trimmed oldest stretch, the new one and the stretch that held
        // the newest output before: a few events, not the window.
        EXPECT_LE(cache.refolded, 9) << n;
    }

    // An answer that replies to a question outside its stretch links the
    // two: still the same result.
    auto late = output(QStringLiteral("late"));
    late.replyTo = SessionReplyTo{all[all.size() - 30].eventID, QStringLiteral("owner")};
    all << late;
    const QList<SessionConversationEvent> shown = all.mid(all.size() - window);
    EXPECT_TRUE(ChatActivityGroups::fold(shown, false, cache) == ChatActivityGroups::fold(shown, false));
}

TEST(IncrementalFold, AFullWindowSlidingByOneEvent)
{
    // Questions and answers without replies, the window full: each arrival
    // drops the oldest event.
    QList<SessionConversationEvent> all;
    for (int i = 0; i < 400; ++i)
        all << (i % 2 == 0 ? owner(QStringLiteral("m%1").arg(i), "question") : output(QStringLiteral("m%1").arg(i)));
    ChatActivityGroups::FoldCache cache;
    for (qsizetype end = 300; end <= all.size(); ++end) {
        const QList<SessionConversationEvent> shown = all.mid(end - 300, 300);
        ASSERT_TRUE(ChatActivityGroups::fold(shown, false, cache) == ChatActivityGroups::fold(shown, false)) << end;
    }
}
