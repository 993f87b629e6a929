// The side panel host of a session surface: one host and one question jump
// channel per wrapped surface, kept for the surface's life; views inside a
// surface read the nearest wrapped ancestor's channel, views outside none.
#include "TolvaneKit/stores/rail/RailQuestionNavigation.h"
#include "TolvaneKit/views/rail/RailHost.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

using namespace tolvane;

namespace {

// Checks how long a surface's host and channel live, and which channel a view finds. wrap()
// creates the host on the first call and returns the same one afterwards, while the static lookup
// only reads: it climbs from a view through its parents and gives null when none is wrapped.
TEST(RailHost, OneHostAndOneChannelPerSurfaceKeptForItsLife)
{
    auto surface = std::make_unique<QWidget>();
    EXPECT_EQ(RailHost::of(surface.get()), nullptr);
    EXPECT_EQ(RailHost::railQuestionNavigation(surface.get()), nullptr);

    RailHost* host = RailHost::wrap(surface.get());
    ASSERT_TRUE(host);
    EXPECT_EQ(RailHost::wrap(surface.get()), host) << "wrapping again keeps the first host";
    EXPECT_EQ(host->content(), surface.get());
    RailQuestionNavigation* navigation = host->questionNavigation();
    ASSERT_TRUE(navigation);
    EXPECT_EQ(host->questionNavigation(), navigation);
    EXPECT_EQ(RailHost::railQuestionNavigation(surface.get()), navigation);

    // Another surface has a channel of its own.
    QWidget other;
    // The returned host is neither kept nor deleted here, since it lives and dies with its
    // surface.
    RailHost::wrap(&other);
    EXPECT_NE(RailHost::railQuestionNavigation(&other), navigation);

    // A QPointer becomes null when its object is deleted, so the checks after reset() never touch
    // freed memory.
    QPointer<RailHost> hostAlive(host);
    QPointer<RailQuestionNavigation> navigationAlive(navigation);
    surface.reset();
    EXPECT_FALSE(hostAlive);
    EXPECT_FALSE(navigationAlive);
}

TEST(RailHost, ViewsReadTheNearestWrappedAncestorsChannel)
{
    // The tree: window holds outer and beside, outer holds row and inner, inner holds innerRow.
    // With both outer and inner wrapped, innerRow has two wrapped ancestors and must get the
    // closer one.
    QWidget window;
    auto* outer = new QWidget(&window);
    auto* row = new QWidget(outer);
    auto* inner = new QWidget(outer);
    auto* innerRow = new QWidget(inner);
    auto* beside = new QWidget(&window);
    RailQuestionNavigation* outerChannel = RailHost::wrap(outer)->questionNavigation();
    RailQuestionNavigation* innerChannel = RailHost::wrap(inner)->questionNavigation();

    struct Case {
        const char* view;
        const QWidget* widget;
        RailQuestionNavigation* channel;
    };
    const Case cases[] = {
        {"the wrapped surface", outer, outerChannel},
        {"a view inside it", row, outerChannel},
        {"a surface wrapped inside another", inner, innerChannel},
        {"a view inside the inner surface", innerRow, innerChannel},
        {"a view beside every surface", beside, nullptr},
        {"the window around them", &window, nullptr},
        {"no view", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        EXPECT_EQ(RailHost::railQuestionNavigation(c.widget), c.channel);
    }
}

} // namespace
