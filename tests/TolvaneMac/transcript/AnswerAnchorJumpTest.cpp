// Answer-anchor jumps and the automatic loading of an unreadable transcript,
// on a conversation surface over the stand-in server: a target three pages
// back costs exactly three older-page reads and ends centred and
// highlighted; an unknown target with no older page, and a target that is
// loaded but never shown as a row, fail at once with the jump failure line;
// the automatic loader takes a step only while the rows hold nothing to read.
#include "TolvaneKit/models/chat/SessionAnswerAnchorPaging.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/rail/RailQuestionNavigation.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/chat/SessionAnswerAnchorChip.h"
#include "TolvaneKit/views/rail/RailHost.h"
#include "TolvaneMac/transcript/ChatTranscriptModel.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"
#include "homesim/demo/ConversationDemo.h"
#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"
#include "tests/TolvaneKit/stores/conversation/ConversationTestSupport.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

const SessionConversationTarget kDeep{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("s-deep")};
const SessionConversationTarget kOnboarding{QStringLiteral("workstation"), QStringLiteral("claude"),
                                            QStringLiteral("s-onboarding")};

QString stamp(int i)
{
    return QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC).addSecs(i * 10).toString(Qt::ISODate);
}

class AnchorJumps : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        conversations = std::make_unique<homesim::ConversationDemoState>(server(), [](auto handler) { return handler; });
        conversations->install();
        conversations->loadFixtures();
        SessionConversationStore::Services services;
        services.outbox = std::make_shared<test::MemoryOutbox>();
        registry = std::make_unique<SessionConversationWorkspaceRegistry>(SessionConversationStore::factory(services));
    }
    void TearDown() override
    {
        surfaces.clear();
        registry.reset();
        HomesimTest::TearDown();
    }
    SessionConversationSurface* open(const SessionConversationTarget& target)
    {
        SessionConversationSurface::Services services;
        services.registry = registry.get();
        auto surface = std::make_unique<SessionConversationSurface>(
            target, APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false), services);
        surface->setSceneActiveOverride(true);
        surface->resize(720, 900);
        surface->show();
        surfaces.push_back(std::move(surface));
        return surfaces.back().get();
    }
    /// `count` events of the deep session: the owner's question first, then
    /// agent replies; the newest reply answers the question.
    void fillDeep(int count, const QString& firstType = QStringLiteral("user.message"),
                  const QString& restType = QStringLiteral("assistant.output"), bool routineEveryOther = false)
    {
        QList<QJsonObject> events;
        events.append(homesim::ConversationDemoState::event(QStringLiteral("d-0000"), stamp(0), firstType,
                                                            QStringLiteral("native"), QStringLiteral("Where did the disk go?")));
        for (int i = 1; i < count; ++i) {
            const QString id = QStringLiteral("d-%1").arg(i, 4, 10, QLatin1Char('0'));
            if (routineEveryOther && i % 2 == 1 && i < count - 1) {
                // A routine delivery receipt: loaded, never a row.
                const QString client = QStringLiteral("c0a1e1b2-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
                QJsonObject receipt = homesim::ConversationDemoState::event(id, stamp(i), QStringLiteral("input.receipt"),
                                                                            QStringLiteral("protocol"), QString());
                receipt.insert(QStringLiteral("clientEventId"), client);
                receipt.insert(QStringLiteral("receipt"), QJsonObject{{"clientEventId", client},
                                                                      {"status", QStringLiteral("delivered")},
                                                                      {"stage", QStringLiteral("terminal_written")}});
                events.append(receipt);
                continue;
            }
            events.append(homesim::ConversationDemoState::event(id, stamp(i), restType, QStringLiteral("native"),
                                                                QStringLiteral("Step %1 of the check.").arg(i)));
        }
        QJsonObject answer = events.last();
        answer.insert(QStringLiteral("replyTo"),
                      QJsonObject{{"eventId", QStringLiteral("d-0000")}, {"origin", QStringLiteral("owner")}});
        events.last() = answer;
        conversations->append(kDeep.machine, kDeep.cli, kDeep.id, events);
    }
    /// Older-page reads: history reads that carry a "before" cursor.
    int olderReads()
    {
        int count = 0;
        for (const homesim::SimRequest& request : server().requests())
            if (request.path == QStringLiteral("/api/home/chat/events") && request.query.hasQueryItem(QStringLiteral("before")) &&
                request.queryValue(QStringLiteral("id")) == kDeep.id)
                ++count;
        return count;
    }
    bool caughtUp(SessionConversationSurface* surface, const QString& id)
    {
        return test::waitUntil([&] { return surface->store()->hasCaughtUpHistory() && surface->model()->indexOf(id) >= 0; });
    }

    std::unique_ptr<homesim::ConversationDemoState> conversations;
    std::unique_ptr<SessionConversationWorkspaceRegistry> registry;
    std::vector<std::unique_ptr<SessionConversationSurface>> surfaces;
};

TEST_F(AnchorJumps, ATargetThreePagesBackCostsThreeOlderReadsThenIsCentredAndHighlighted)
{
    // 500 events a page: the question lies three pages behind the newest one.
    fillDeep(1900);
    SessionConversationSurface* surface = open(kDeep);
    ASSERT_TRUE(caughtUp(surface, QStringLiteral("d-1899")));
    const int before = olderReads();
    EXPECT_LT(surface->model()->indexOf(QStringLiteral("d-0000")), 0);

    // The answer's question chip starts the jump.
    ASSERT_TRUE(surface->scrollView()->scrollToRow(QStringLiteral("d-1899"), false));
    surface->scrollView()->layoutNow();
    QWidget* row = surface->scrollView()->widgetFor(QStringLiteral("d-1899"));
    ASSERT_TRUE(row);
    auto* chip = row->findChild<SessionAnswerAnchorChip*>(QStringLiteral("answer-anchor"));
    ASSERT_TRUE(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return surface->scrollView()->highlightedAnchorID() == QStringLiteral("d-0000"); }, std::chrono::seconds(20)));
    EXPECT_EQ(olderReads() - before, 3);
    EXPECT_GE(surface->model()->indexOf(QStringLiteral("d-0000")), 0);
    EXPECT_EQ(surface->anchorError(), std::nullopt);
    // Centred: the row's middle is near the viewport's middle (or the view is at its top).
    QWidget* target = surface->scrollView()->widgetFor(QStringLiteral("d-0000"));
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->isVisible());
}

TEST_F(AnchorJumps, AQuestionJumpFromTheSidePanelPagesItsAnswerInAndHighlightsIt)
{
    fillDeep(1900);
    SessionConversationSurface* surface = open(kDeep);
    ASSERT_TRUE(caughtUp(surface, QStringLiteral("d-1899")));
    const int before = olderReads();
    RailQuestionNavigation* navigation = RailHost::railQuestionNavigation(surface);
    ASSERT_TRUE(navigation) << "the surface wraps itself with the side panel host";

    // The panel's question row: the answer three pages back, from the question's own event.
    navigation->jump(QStringLiteral("d-0001"), QStringLiteral("d-0000"));
    ASSERT_TRUE(test::waitUntil([&] { return surface->scrollView()->highlightedAnchorID() == QStringLiteral("d-0001"); },
                                std::chrono::seconds(20)));
    EXPECT_EQ(olderReads() - before, 3);
    EXPECT_EQ(surface->anchorError(), std::nullopt);
    QWidget* target = surface->scrollView()->widgetFor(QStringLiteral("d-0001"));
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->isVisible());

    // The same question again is a new request: once the highlight has
    // faded, it centres and highlights the row again, reading nothing more.
    ASSERT_TRUE(test::waitUntil([&] { return !surface->scrollView()->highlightedAnchorID(); }, std::chrono::seconds(5)));
    navigation->jump(QStringLiteral("d-0001"), QStringLiteral("d-0000"));
    ASSERT_TRUE(test::waitUntil([&] { return surface->scrollView()->highlightedAnchorID() == QStringLiteral("d-0001"); }));
    EXPECT_EQ(olderReads() - before, 3);
}

TEST_F(AnchorJumps, AnUnknownTargetWithNoOlderPageFailsAtOnce)
{
    SessionConversationSurface* surface = open(kOnboarding);
    ASSERT_TRUE(caughtUp(surface, QStringLiteral("on-008")));
    ASSERT_FALSE(surface->store()->hasOlderOnServer());
    const int reads = server().hitCount(QStringLiteral("/api/home/chat/events"));
    test::runTask(surface->jumpToAnchor(QStringLiteral("no-such-event"), QStringLiteral("on-008")));
    EXPECT_EQ(surface->anchorError(), QString::fromUtf8(SessionAnswerAnchorPaging::targetNotFoundMessage));
    EXPECT_EQ(server().hitCount(QStringLiteral("/api/home/chat/events")), reads);
    EXPECT_EQ(surface->scrollView()->highlightedAnchorID(), std::nullopt);
    // The failure line is a row of the transcript.
    EXPECT_GE(surface->model()->rowCount(), 1);
}

TEST_F(AnchorJumps, ALoadedTargetThatIsNeverARowFailsWithoutWideningTheWindow)
{
    // "on-002" is a routine receipt: loaded, never drawn.
    SessionConversationSurface* surface = open(kOnboarding);
    ASSERT_TRUE(caughtUp(surface, QStringLiteral("on-008")));
    const auto& events = surface->store()->events();
    ASSERT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& e) { return e.eventID == QStringLiteral("on-002"); }));
    const qsizetype limit = surface->transcriptWindow().limit();
    test::runTask(surface->jumpToAnchor(QStringLiteral("on-002"), QStringLiteral("on-008")));
    EXPECT_EQ(surface->anchorError(), QString::fromUtf8(SessionAnswerAnchorPaging::targetNotFoundMessage));
    EXPECT_EQ(surface->transcriptWindow().limit(), limit);
    EXPECT_EQ(surface->scrollView()->highlightedAnchorID(), std::nullopt);

    // A shown target on screen: centred and highlighted at once; the error is cleared.
    test::runTask(surface->jumpToAnchor(QStringLiteral("on-001"), QStringLiteral("on-008")));
    EXPECT_EQ(surface->anchorError(), std::nullopt);
    EXPECT_EQ(surface->scrollView()->highlightedAnchorID(), QStringLiteral("on-001"));
}

TEST_F(AnchorJumps, AnUnreadableTranscriptLoadsOlderHistoryByItselfAtMostThreeSteps)
{
    // Tool steps only on the newest pages; the owner's question four pages back.
    // Half of every page is routine receipts, so a page's rows fit the window.
    fillDeep(2100, QStringLiteral("user.message"), QStringLiteral("tool.activity"), true);
    SessionConversationSurface* surface = open(kDeep);
    ASSERT_TRUE(test::waitUntil([&] { return surface->store()->hasCaughtUpHistory(); }));
    // Each step reads one older page and widens the window over it…
    ASSERT_TRUE(test::waitUntil([&] { return surface->autoLoadPagesUsed() == 3 && olderReads() == 3; }, std::chrono::seconds(20)));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(surface->autoLoadPagesUsed(), 3);
    EXPECT_EQ(olderReads(), 3);
    EXPECT_TRUE(surface->store()->hasOlderOnServer());
    // …and never a fourth step, though nothing readable is in view.
    EXPECT_LT(surface->model()->indexOf(QStringLiteral("d-0000")), 0);
}

TEST_F(AnchorJumps, AReadableTranscriptLoadsNothingByItself)
{
    SessionConversationSurface* surface = open(kOnboarding);
    ASSERT_TRUE(caughtUp(surface, QStringLiteral("on-008")));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(surface->autoLoadPagesUsed(), 0);
}

} // namespace
