// The question jump observer: every request sent on the channel of the
// surface's host reaches the jump handler unchanged and in order while the
// surface lives; a surface without a host, a request sent before the surface
// came, and a request sent after it went reach no handler.
#include "TolvaneKit/stores/rail/RailQuestionNavigation.h"
#include "TolvaneKit/views/rail/RailHost.h"
#include "TolvaneMac/sidebar/MacRailQuestionJumpObserver.h"

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include <memory>

using namespace tolvane;

namespace {

using Received = std::vector<RailQuestionJumpRequest>;

MacRailQuestionJumpObserver::Handler into(Received& out)
{
    return [&out](const RailQuestionJumpRequest& request) { out.push_back(request); };
}

TEST(MacRailQuestionJumpObserver, PassesEveryRequestOnUnchangedAndInOrder)
{
    QWidget surface;
    RailQuestionNavigation* navigation = RailHost::wrap(&surface)->questionNavigation();
    navigation->jump(QStringLiteral("ans-0"), QStringLiteral("q-0")); // before the surface observes: lost
    Received jumps;
    auto* observer = new MacRailQuestionJumpObserver(&surface, into(jumps));
    EXPECT_EQ(observer->navigation(), navigation);

    Received sent;
    QObject witness;
    navigation->requestPublisher().sink(&witness, into(sent));
    navigation->jump(QStringLiteral("ans-1"), QStringLiteral("q-1"));
    navigation->jump(QStringLiteral("ans-1"), QStringLiteral("q-1")); // the same question again
    navigation->jump(QStringLiteral("q-2"), QStringLiteral("q-2"));   // an unanswered question

    ASSERT_EQ(jumps.size(), 3u);
    EXPECT_EQ(jumps, sent) << "the very requests sent, in order, none merged";
    EXPECT_NE(jumps[0].id, jumps[1].id);
    EXPECT_EQ(jumps[2].eventID, QStringLiteral("q-2"));
}

TEST(MacRailQuestionJumpObserver, AViewInsideAWrappedSurfaceFollowsItsChannel)
{
    QWidget surface;
    auto* content = new QWidget(&surface);
    RailQuestionNavigation* navigation = RailHost::wrap(&surface)->questionNavigation();
    Received jumps;
    new MacRailQuestionJumpObserver(content, into(jumps));
    navigation->jump(QStringLiteral("ans-4"), QStringLiteral("q-4"));
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0].sourceID, QStringLiteral("q-4"));
}

TEST(MacRailQuestionJumpObserver, WithoutAHostNothingArrives)
{
    QWidget surface;
    Received jumps;
    auto* observer = new MacRailQuestionJumpObserver(&surface, into(jumps));
    EXPECT_EQ(observer->navigation(), nullptr);
    // A host wrapping a neighbour is not this surface's.
    QWidget neighbour;
    RailHost::wrap(&neighbour)->questionNavigation()->jump(QStringLiteral("ans-1"), QStringLiteral("q-1"));
    EXPECT_TRUE(jumps.empty());
}

TEST(MacRailQuestionJumpObserver, RequestsAfterTheSurfaceWentReachNoHandler)
{
    // The channel outlives the surface here (a host above it), as a panel's would.
    QWidget window;
    RailQuestionNavigation* navigation = RailHost::wrap(&window)->questionNavigation();
    auto surface = std::make_unique<QWidget>(&window);
    Received jumps;
    new MacRailQuestionJumpObserver(surface.get(), into(jumps));
    navigation->jump(QStringLiteral("ans-1"), QStringLiteral("q-1"));
    surface.reset();
    navigation->jump(QStringLiteral("ans-2"), QStringLiteral("q-2"));
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0].eventID, QStringLiteral("ans-1"));
}

} // namespace
