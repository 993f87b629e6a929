/*
 * Drives an ErrorInboxStore through a scripted loader and checks what it shows, reports and logs.
 * Tests queue answers in the fake loader, run a store coroutine to its end with runTask and then
 * read the store's state, while the fixture collects the failure reports in a list. An answer has
 * to be queued before the call that takes it, and a call that finds its queue empty succeeds with
 * a default value. One test holds a groups call open so that two navigations overlap.
 */
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/errorinbox/ErrorInboxClient.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneKit/stores/errorinbox/ErrorInboxStore.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>

#include <qcoro/qcorotimer.h>

#include <chrono>

#include <deque>
#include <variant>

using namespace tolvane;

namespace {

// Answers are queued per call; a failure is an exception to throw. A gate
// holds a call open until the test releases it.
struct ErrorInboxFakeLoader final : ErrorInboxLoading {
    using SummaryAnswer = std::variant<ErrorInboxSummary, std::exception_ptr>;
    using GroupsAnswer = std::variant<ErrorInboxGroups, std::exception_ptr>;
    std::deque<SummaryAnswer> summaries;
    std::deque<GroupsAnswer> groupAnswers;
    // Filled at the start of a groups call, before the gate and before any failure is thrown, so
    // held and failing calls are recorded too.
    QStringList askedGroups;
    // While set, a groups call waits until the gate opens.
    bool* gate = nullptr;

    QCoro::Task<ErrorInboxSummary> summary(CancellationToken) override
    {
        // The answer is copied out before pop_front(), which destroys the element that front()
        // refers to.
        SummaryAnswer a = summaries.empty() ? SummaryAnswer(ErrorInboxSummary{}) : summaries.front();
        if (!summaries.empty()) summaries.pop_front();
        // Thrown inside the coroutine body, so the failure is kept in the task and reaches the
        // store where it awaits the call.
        if (auto* e = std::get_if<std::exception_ptr>(&a)) std::rethrow_exception(*e);
        co_return std::get<ErrorInboxSummary>(a);
    }
    QCoro::Task<ErrorInboxGroups> groups(QString app, CancellationToken) override
    {
        askedGroups << app;
        GroupsAnswer a = groupAnswers.empty() ? GroupsAnswer(ErrorInboxGroups{}) : groupAnswers.front();
        if (!groupAnswers.empty()) groupAnswers.pop_front();
        // The pointer is copied once into a local, so a call already waiting keeps polling its own
        // flag after the test sets `gate` back to null. That flag has to outlive the wait.
        if (gate) {
            // Polled, not a timer's signal: Qt hands a private signal's tag as a null reference.
            const bool* open = gate;
            while (!*open) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
        if (auto* e = std::get_if<std::exception_ptr>(&a)) std::rethrow_exception(*e);
        co_return std::get<ErrorInboxGroups>(a);
    }
};

// Takes the exception by value with its concrete type, because make_exception_ptr stores the
// static type; passing a base reference would slice it and change which handler catches it.
template <class E> std::exception_ptr inboxFailure(E e)
{
    return std::make_exception_ptr(std::move(e));
}

ErrorInboxGroups inboxGroupsOf(const QString& id)
{
    ErrorInboxGroups g;
    ErrorInboxGroup group;
    group.groupId = id;
    g.groups = {group};
    return g;
}

class ErrorInboxStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<ErrorInboxFakeLoader> loader = std::make_shared<ErrorInboxFakeLoader>();
    // Declared before the store, whose callback writes here: members are destroyed in reverse
    // order, so the list outlives the store.
    QStringList reports;
    ErrorInboxStore store{loader, [this](QString detail) -> QCoro::Task<void> {
                              reports << detail;
                              co_return;
                          }};
};

TEST_F(ErrorInboxStoreTest, StartsEmptyAndLoadsTheApps)
{
    EXPECT_TRUE(store.screen().isApps());
    EXPECT_FALSE(store.loading());
    EXPECT_FALSE(store.loadedOnce());
    EXPECT_TRUE(store.apps().isEmpty());
    EXPECT_EQ(store.groups(), std::nullopt);
    EXPECT_EQ(store.error(), std::nullopt);
    loader->summaries.push_back(ErrorInboxSummary{{ErrorInboxApp{"web", {2, 5, 0, 0}}}});
    test::runTask(store.load());
    ASSERT_EQ(store.apps().size(), 1);
    EXPECT_EQ(store.apps()[0].app, "web");
    EXPECT_TRUE(store.loadedOnce());
    EXPECT_FALSE(store.loading());
}

TEST_F(ErrorInboxStoreTest, EachNewFailureTextIsReportedOnce)
{
    const Log::Capture log;
    const auto unexpected = [] { return inboxFailure(ErrorInboxError("Unexpected answer from Tolvane.")); };
    struct Step {
        // `reports` is the running total after the step, not the number added by it.
        ErrorInboxFakeLoader::SummaryAnswer answer;
        std::optional<QString> error;
        int reports;
    };
    // The steps share one store, so their order matters. A repeated text adds nothing (1, 1), and
    // a foreign exception is shown under a general sentence (2). Success clears the error but not
    // the memory of the last reported text: the same sentence from another exception type stays at
    // 2. The first text then counts again (3), since only the latest one is compared.
    const Step steps[] = {
        {unexpected(), QString("Unexpected answer from Tolvane."), 1},
        {unexpected(), QString("Unexpected answer from Tolvane."), 1},
        {inboxFailure(std::runtime_error("boom")), QString("The error list could not be read."), 2},
        {ErrorInboxSummary{}, std::nullopt, 2},
        {inboxFailure(ErrorInboxError("The error list could not be read.")), QString("The error list could not be read."), 2},
        {unexpected(), QString("Unexpected answer from Tolvane."), 3},
    };
    for (const Step& s : steps) {
        loader->summaries.push_back(s.answer);
        test::runTask(store.load());
        EXPECT_EQ(store.error(), s.error);
        EXPECT_EQ(reports.size(), s.reports);
        EXPECT_TRUE(store.loadedOnce());
    }
    EXPECT_EQ(reports.first(), "Errors view: Unexpected answer from Tolvane.");
    EXPECT_TRUE(log.contains("DROVANIX Errors view: Unexpected answer from Tolvane."));
}

TEST_F(ErrorInboxStoreTest, ACancelledLoadIsSilent)
{
    const Log::Capture log;
    // A cancellation can arrive as either type. Both still count as a finished first load, but
    // leave no error, report or log line.
    for (const auto& cancel : {inboxFailure(CancelledError()), inboxFailure(URLError(URLError::cancelled, "cancelled"))}) {
        loader->summaries.push_back(cancel);
        test::runTask(store.load());
    }
    EXPECT_EQ(store.error(), std::nullopt);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(store.loadedOnce());
    EXPECT_FALSE(log.contains("Errors view"));
}

TEST_F(ErrorInboxStoreTest, MovingBetweenScreensClearsGroupsAndOpenRows)
{
    loader->groupAnswers.push_back(inboxGroupsOf("g1"));
    test::runTask(store.openApp("web"));
    EXPECT_EQ(store.screen().app, "web");
    ASSERT_TRUE(store.groups());
    // One toggle opens g1, while two toggles of g2 cancel out, so only g1 stays in the set.
    store.toggle("g1");
    store.toggle("g2");
    store.toggle("g2");
    EXPECT_EQ(store.expanded(), QSet<QString>{"g1"});
    test::runTask(store.showApps());
    EXPECT_TRUE(store.screen().isApps());
    EXPECT_EQ(store.groups(), std::nullopt);
    EXPECT_TRUE(store.expanded().isEmpty());
    // Reloading on the groups screen asks for that app again.
    test::runTask(store.openApp("ios"));
    // load() follows the current screen, which is why "ios" is asked for twice below.
    test::runTask(store.load());
    EXPECT_EQ(loader->askedGroups, (QStringList{"web", "ios", "ios"}));
}

TEST_F(ErrorInboxStoreTest, ALateGroupsAnswerForAnotherScreenIsDropped)
{
    // An error is put up first, so the last check can show that the successful summary cleared it
    // and that the late answer brought none back.
    loader->summaries.push_back(inboxFailure(ErrorInboxError("Inbox offline.")));
    test::runTask(store.load());
    ASSERT_EQ(store.error(), QString("Inbox offline."));
    loader->groupAnswers.push_back(inboxGroupsOf("late"));
    bool gateOpen = false;
    loader->gate = &gateOpen;
    bool opened = false;
    auto opening = [this, &opened]() -> QCoro::Task<void> {
        co_await store.openApp("web");
        opened = true;
    };
    auto openingTask = opening(); // runs up to the held groups call
    // Affects later calls only; the held one still polls `gateOpen` through its own copy of the
    // pointer.
    loader->gate = nullptr;
    EXPECT_TRUE(store.loading());
    loader->summaries.push_back(ErrorInboxSummary{});
    test::runTask(store.showApps());
    // Has to be opened before the task is awaited, or the held call would go on polling and the
    // task would not finish.
    gateOpen = true;
    test::runTask(std::move(openingTask));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(store.screen().isApps());
    EXPECT_EQ(store.groups(), std::nullopt) << "the answer for web arrived after going back";
    EXPECT_EQ(store.error(), std::nullopt);
}

} // namespace
