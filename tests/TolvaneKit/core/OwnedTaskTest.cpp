/*
 * Follows an owned task through its possible ends: the owner is deleted, the body throws, the
 * caller cancels, or there is no owner to begin with. Each started body holds a shared pointer
 * that the test watches through a weak one, so an expired weak pointer tells that the task has let
 * go of its closure. The log capture then shows whether that end was reported or quiet. Time comes
 * from a manual clock or a stalled server route, so the test decides when a wait is over.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <QtCore/QObject>

#include <memory>
#include <stdexcept>

using namespace tolvane;
using homesim::SimResponse;

namespace {

/// Lines of `capture` that mention `what`.
int linesAbout(const Log::Capture& capture, const QString& what)
{
    // Each match adds one as a bool, so a line that mentions the text twice still counts once.
    int n = 0;
    for (const QString& line : capture.lines()) n += line.contains(what);
    return n;
}

class OwnedTaskTest : public test::HomesimTest {};

} // namespace

// The owner goes away while its task waits on a request that never answers:
// the request is aborted, the task ends as cancelled, nothing after the await
// runs and nothing is logged.
TEST_F(OwnedTaskTest, OwnerDestroyedWhileWaitingEndsTheTaskAsCancelled)
{
    server().route("GET", "/api/x/stalled", [](const auto&) { return SimResponse::faulty(SimResponse::Fault::Stall); });
    URLSession session;
    auto* owner = new QObject;
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    auto reachedEnd = std::make_shared<bool>(false);
    const QUrl target = url("/api/x/stalled");
    Log::Capture capture;

    // The closure takes over the only strong reference to the watched integer. Keeping a copy in
    // the test would stop the weak pointer from expiring and make the later wait fail.
    const CancellationToken token = OwnedTask::start(
        owner, QStringLiteral("stalled fetch"),
        [alive = std::move(alive), reachedEnd, target, sessionPtr = &session](CancellationToken t) -> QCoro::Task<void> {
            URLRequest request;
            request.url = target;
            auto send = sessionPtr->data(request, t);
            co_await std::move(send);
            *reachedEnd = true;
        });
    // The request must have reached the server before the owner is deleted; otherwise the test
    // could pass without anything in flight to abort.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/x/stalled") == 1; }));
    EXPECT_FALSE(token.isCancelled());
    EXPECT_FALSE(watch.expired());

    delete owner;
    // The token flips during the delete itself, while the end of the task may need some turns of
    // the event loop and is therefore waited for.
    EXPECT_TRUE(token.isCancelled());
    ASSERT_TRUE(test::waitUntil([&] { return watch.expired(); })) << "the task never ended";
    EXPECT_FALSE(*reachedEnd);
    EXPECT_EQ(linesAbout(capture, QStringLiteral("stalled fetch")), 0) << capture.lines().join('\n').toStdString();
}

// A task that throws is caught at the top and logged exactly once with what
// it was doing; a task cancelled by its caller logs nothing.
TEST_F(OwnedTaskTest, FailuresAreLoggedOnceAndCancellationIsQuiet)
{
    ManualClock clock;
    QObject owner;
    Log::Capture capture;
    auto body = std::make_shared<int>(0);
    std::weak_ptr<int> watch = body;
    OwnedTask::start(&owner, QStringLiteral("failing work"), [body = std::move(body), &clock](CancellationToken t) -> QCoro::Task<void> {
        co_await clock.sleepFor(10, t);
        throw std::runtime_error("boom");
    });
    EXPECT_FALSE(watch.expired());
    // The clock moves just by hand, so the body must already be sleeping at this point. Its 10
    // units are then used up exactly and the throw follows.
    clock.advance(10);
    ASSERT_TRUE(test::waitUntil([&] { return watch.expired(); }));
    EXPECT_EQ(linesAbout(capture, QStringLiteral("failing work failed: boom")), 1) << capture.lines().join('\n').toStdString();

    auto second = std::make_shared<int>(0);
    std::weak_ptr<int> secondWatch = second;
    const CancellationToken stop = OwnedTask::start(&owner, QStringLiteral("stopped work"),
                                                    [second = std::move(second), &clock](CancellationToken t) -> QCoro::Task<void> {
                                                        co_await clock.sleepFor(1000, t);
                                                        throw std::runtime_error("should not run");
                                                    });
    // The clock is not advanced, so the 1000-unit sleep can end through the token alone. Were the
    // body to resume normally, its throw would leave a line and break the count of zero.
    stop.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return secondWatch.expired(); }));
    EXPECT_EQ(linesAbout(capture, QStringLiteral("stopped work")), 0);

    // No owner: the work never starts.
    bool started = false;
    const CancellationToken none = OwnedTask::start(nullptr, QStringLiteral("orphan"), [&started](CancellationToken) -> QCoro::Task<void> {
        started = true;
        co_return;
    });
    EXPECT_FALSE(started);
    // A caller without an owner still gets a usable token, one that already reads as cancelled.
    EXPECT_TRUE(none.isCancelled());
}
