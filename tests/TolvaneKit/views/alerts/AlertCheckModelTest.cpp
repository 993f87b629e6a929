// The alert check model on a scripted service: the first page and the next
// with repeated ids, the cursor and loading guards, a filter switched while
// the old page is in flight (the old page, answered last, is dropped),
// selection kept or cleared by a reload, re-check and answer busy marks and
// what they reload, and the failure lines.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/notify/NotificationSettingsAPI.h"
#include "TolvaneKit/views/alerts/AlertCheckModel.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <qcoro/qcorosignal.h>

namespace tolvane {
namespace {

// One request as the fake service saw it. The test and the suspended coroutine share it, so a test
// can pick a call from the list, read its arguments and open its gate later.
struct AlertFakeCall {
    QString kind;
    QString id;
    std::optional<QString> cursor;
    std::optional<AlertVerdict> verdict;
    std::optional<QString> note;
    /// Cancelled to let a held call answer.
    CancellationToken gate;
    // Cancelling is used here purely as a one-shot "go" signal. It is const so it can be called on
    // a recorded call, and a release that comes before the wait still counts because wait() looks
    // at the gate first.
    void release() const { gate.cancel(); }
};

// The default is a finished check with the verdict vague, so agreeing with an unmodified item
// sends vague. Pass "pending" and std::nullopt for an alert that has no verdict yet.
AlertAuditItem alertFakeItem(const QString& id, const char* state = "done", std::optional<AlertVerdict> verdict = AlertVerdict::vague)
{
    AlertAuditItem item;
    item.id = id;
    item.title = QStringLiteral("Alert ") + id;
    item.check = AlertAuditCheck(QString::fromLatin1(state));
    item.check.verdict = verdict;
    return item;
}

// Without a cursor the page is the last one. Of the counts only wrong is set, which is enough to
// see whether the model took its counts from this page.
AlertAuditPage alertFakePage(const QStringList& ids, std::optional<QString> cursor = std::nullopt, qint64 wrong = 0)
{
    AlertAuditPage page;
    page.ok = true;
    for (const QString& id : ids) page.items.append(alertFakeItem(id));
    page.nextCursor = std::move(cursor);
    page.counts.wrong = wrong;
    return page;
}

// Stands in for the network. A method records its call, waits at the gate if the service is on
// hold, and then runs the matching callback. The cancellation token from the model is ignored, so
// a superseded request still answers and the model itself has to drop the result.
class AlertFakeService : public AlertAuditServing {
public:
    // Kept in the order the model asked, so the tests address calls by index. It is mutable
    // because the service methods are const.
    mutable QList<std::shared_ptr<AlertFakeCall>> calls;
    // Read when a call reaches wait(). Setting it later does not stop a call that has already
    // passed, and clearing it does not free one that is suspended.
    bool hold = false;
    // Gives the same page whatever the filter or cursor. A test that needs different pages
    // replaces it and looks at the call's own arguments.
    std::function<AlertAuditPage(const AlertFakeCall&)> onList = [](const AlertFakeCall&) { return alertFakePage({"a", "b"}, "c1"); };
    std::function<AlertAuditItem(const AlertFakeCall&)> onItem = [](const AlertFakeCall& c) { return alertFakeItem(c.id); };
    std::function<void(const AlertFakeCall&)> onRecheck = [](const AlertFakeCall&) {};
    std::function<void(const AlertFakeCall&)> onFeedback = [](const AlertFakeCall&) {};

    QCoro::Task<AlertAuditPage> list(qint64, std::optional<QString> cursor, std::optional<AlertVerdict> verdict, CancellationToken) const override
    {
        auto call = record(QStringLiteral("list"), {}, cursor, verdict, std::nullopt);
        // The call is recorded before this wait and onList is looked up after it. A test can
        // therefore see the held call and even swap the answer while the call is in flight.
        co_await wait(call);
        co_return onList(*call);
    }
    QCoro::Task<AlertAuditItem> item(QString id, CancellationToken) const override
    {
        auto call = record(QStringLiteral("item"), id, {}, {}, {});
        co_await wait(call);
        co_return onItem(*call);
    }
    QCoro::Task<void> recheck(QString id, CancellationToken) const override
    {
        auto call = record(QStringLiteral("recheck"), id, {}, {}, {});
        co_await wait(call);
        // A callback may throw. The exception leaves through the task and reaches the model's
        // co_await, just as a failed request would.
        onRecheck(*call);
    }
    QCoro::Task<void> feedback(QString id, AlertVerdict verdict, std::optional<QString> note, CancellationToken) const override
    {
        auto call = record(QStringLiteral("feedback"), id, {}, verdict, note);
        co_await wait(call);
        onFeedback(*call);
    }
    QStringList kinds() const
    {
        QStringList out;
        for (const auto& c : calls) out.append(c->kind);
        return out;
    }

private:
    std::shared_ptr<AlertFakeCall> record(QString kind, QString id, std::optional<QString> cursor, std::optional<AlertVerdict> verdict,
                                          std::optional<QString> note) const
    {
        // Each call gets a fresh token, so releasing one leaves the others held. This is what lets
        // a test answer requests out of order.
        auto call = std::make_shared<AlertFakeCall>(AlertFakeCall{kind, id, cursor, verdict, note, CancellationToken()});
        calls.append(call);
        return call;
    }
    // The shared pointer is taken by value so that the coroutine frame keeps the call alive while
    // it is suspended.
    QCoro::Task<void> wait(std::shared_ptr<AlertFakeCall> call) const
    {
        // An already opened gate has to be checked here, because its signal has been emitted and
        // waiting for it afterwards would never end.
        if (!hold || call->gate.isCancelled()) co_return;
        co_await qCoro(call->gate.state(), &CancellationState::cancelled);
    }
};

class AlertCheckModelTest : public ::testing::Test {
protected:
    // Declared before the model, since members are initialised in this order and the model is
    // built from the service.
    std::shared_ptr<AlertFakeService> service = std::make_shared<AlertFakeService>();
    AlertCheckModel model{service, std::nullopt};

    QStringList ids() const
    {
        QStringList out;
        for (const AlertAuditItem& i : model.items()) out.append(i.id);
        return out;
    }
};

TEST_F(AlertCheckModelTest, LoadThenLoadMoreAppendsOnlyNewIdsWithoutAReset)
{
    test::runTask(model.load());
    EXPECT_EQ(ids(), (QStringList{"a", "b"}));
    EXPECT_EQ(model.nextCursor(), "c1");
    EXPECT_FALSE(model.loading());
    ASSERT_EQ(service->calls.size(), 1);
    EXPECT_FALSE(service->calls[0]->cursor);
    EXPECT_FALSE(service->calls[0]->verdict) << "no verdict for All";

    // The second page is b, c, a, d over a list of a, b. The repeated b and a are skipped, and c
    // and d are added in the order they came.
    service->onList = [](const AlertFakeCall&) { return alertFakePage({"b", "c", "a", "d"}, std::nullopt, 4); };
    QSignalSpy reset(&model, &AlertCheckModel::itemsReset);
    QSignalSpy appended(&model, &AlertCheckModel::itemsAppended);
    test::runTask(model.loadMore());
    EXPECT_EQ(ids(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(service->calls[1]->cursor, "c1");
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(appended.count(), 1);
    // The list held two rows and gained two, so both arguments are 2.
    EXPECT_EQ(appended[0][0].value<qsizetype>(), 2);
    EXPECT_EQ(appended[0][1].value<qsizetype>(), 2);
    // The counts come from the newest page: 4 replaces the 0 of the first page.
    EXPECT_EQ(model.counts().wrong, 4);
    EXPECT_FALSE(model.nextCursor());

    test::runTask(model.loadMore());
    EXPECT_EQ(service->calls.size(), 2) << "no cursor: nothing is sent";
}

TEST_F(AlertCheckModelTest, LoadMoreWaitsWhileALoadRuns)
{
    model.appendPage(alertFakePage({"a"}));
    test::runTask(model.load());
    service->hold = true;
    // The task starts running as soon as it is called and stops at the fake's gate, so the loading
    // mark is already set when this line returns.
    auto more = model.loadMore();
    EXPECT_TRUE(model.loading());
    test::runTask(model.loadMore()); // returns at once
    // The two calls are the finished first load and the held next page. The second loadMore added
    // none.
    EXPECT_EQ(service->calls.size(), 2);
    service->calls.last()->release();
    test::runTask(std::move(more));
    EXPECT_FALSE(model.loading());
}

TEST_F(AlertCheckModelTest, AFilterSwitchDropsTheOldPageThatAnswersLast)
{
    test::runTask(model.load());
    service->hold = true;
    // The answer follows the verdict the call was made with, not the time it is released, so the
    // late call still returns the All page.
    service->onList = [](const AlertFakeCall& c) {
        return c.verdict == AlertVerdict::wrong ? alertFakePage({"w1"}, std::nullopt, 1) : alertFakePage({"a", "b", "x"}, "c2");
    };
    // Call 0 was the first load. This reload is call 1 and the filter switch below is call 2, and
    // they are released in the order 2, then 1.
    auto oldPage = model.load();         // All, in flight
    auto more = model.setFilter(AlertFilter::wrong);
    ASSERT_EQ(service->calls.size(), 3);
    EXPECT_EQ(service->calls[2]->verdict, AlertVerdict::wrong);
    test::runTask(model.loadMore());
    EXPECT_EQ(service->calls.size(), 3) << "the stale cursor is not used while the new first page is on its way";
    service->calls[2]->release();
    test::runTask(std::move(more));
    EXPECT_EQ(ids(), QStringList{"w1"});
    service->calls[1]->release();
    test::runTask(std::move(oldPage));
    EXPECT_EQ(ids(), QStringList{"w1"}) << "the All page that came last is dropped";
    // The dropped page carried the cursor c2. An empty cursor here shows that no part of that page
    // was taken, not just that its rows were left out.
    EXPECT_FALSE(model.nextCursor());
    EXPECT_EQ(model.filter(), AlertFilter::wrong);
}

TEST_F(AlertCheckModelTest, ANextPageOfTheOldFilterIsDropped)
{
    test::runTask(model.load());
    service->hold = true;
    auto more = model.loadMore();
    // Replaced while the next page (call 1, cursor c1) is already held. That works because the
    // fake reads onList only once the gate opens, and the cursor tells the two calls apart.
    service->onList = [](const AlertFakeCall& c) { return c.cursor ? alertFakePage({"old"}) : alertFakePage({"v1"}); };
    auto vague = model.setFilter(AlertFilter::vague);
    service->calls[2]->release();
    test::runTask(std::move(vague));
    // The old next page answers after the new first page is in place. If it were accepted, "old"
    // would be appended behind "v1".
    service->calls[1]->release();
    test::runTask(std::move(more));
    EXPECT_EQ(ids(), QStringList{"v1"});
}

TEST_F(AlertCheckModelTest, AReloadKeepsOnlyASelectionOnItsFirstPage)
{
    test::runTask(model.load());
    model.setSelectedID(QStringLiteral("b"));
    ASSERT_TRUE(model.selected());
    // This page has b again, so the selection survives the reload. The next reload returns only c,
    // and the selected id is then cleared together with the item.
    test::runTask(model.load());
    EXPECT_EQ(model.selectedID(), "b");
    service->onList = [](const AlertFakeCall&) { return alertFakePage({"c"}); };
    test::runTask(model.load());
    EXPECT_FALSE(model.selectedID());
    EXPECT_FALSE(model.selected());
}

TEST_F(AlertCheckModelTest, ARecheckStaysBusyUntilTheReloadEnds)
{
    test::runTask(model.load());
    // Makes the list a, b, extra, so the reload at the end has a visible effect: it goes back to
    // the first page alone.
    model.appendPage(alertFakePage({"extra"}));
    service->hold = true;
    // A copy, not a reference, because the model's list is changed and then replaced while the
    // re-check is running.
    const AlertAuditItem item = model.items().first();
    auto recheck = model.recheck(item);
    EXPECT_TRUE(model.isBusy("a"));
    service->calls.last()->release(); // recheck
    // Lets the model go on from the released call to its next request, which is then held in turn.
    // The test steps through recheck, item and list this way.
    QCoreApplication::processEvents();
    ASSERT_EQ(service->kinds().last(), "item");
    // The item request is already waiting, but its answer is still open to change until the
    // release below.
    service->onItem = [](const AlertFakeCall& c) { return alertFakeItem(c.id, "pending", std::nullopt); };
    service->calls.last()->release();
    QCoreApplication::processEvents();
    ASSERT_EQ(service->kinds().last(), "list");
    EXPECT_EQ(model.items().first().check.state, "pending") << "the fresh copy is in place";
    EXPECT_TRUE(model.isBusy("a")) << "busy until the first page is read again";
    service->calls.last()->release();
    test::runTask(std::move(recheck));
    EXPECT_FALSE(model.isBusy("a"));
    EXPECT_EQ(ids(), (QStringList{"a", "b"})) << "the extra pages are gone";
    EXPECT_EQ(service->kinds(), (QStringList{"list", "recheck", "item", "list"}));
}

TEST_F(AlertCheckModelTest, AnAnswerRefreshesOnlyThatAlert)
{
    test::runTask(model.load());
    service->onItem = [](const AlertFakeCall& c) {
        AlertAuditItem fresh = alertFakeItem(c.id);
        fresh.vesk = AlertAuditFeedback{AlertVerdict::wrong, QStringLiteral("no"), std::nullopt};
        return fresh;
    };
    // Answers for b, the second row. The answer is sent first and then b alone is read again, with
    // no list request.
    test::runTask(model.disagree(model.items()[1], AlertVerdict::wrong, QString()));
    EXPECT_EQ(service->kinds(), (QStringList{"list", "feedback", "item"}));
    EXPECT_EQ(service->calls[1]->note, QString()) << "an empty note goes to the service unchanged";
    EXPECT_TRUE(model.items()[1].vesk);
    EXPECT_FALSE(model.items()[0].vesk);
    // The calls so far are list, feedback and item, so this answer is call 3.
    test::runTask(model.agree(model.items()[0]));
    EXPECT_EQ(service->calls[3]->verdict, AlertVerdict::vague) << "agree sends the checker's own verdict";
    EXPECT_FALSE(service->calls[3]->note);
    const qsizetype before = service->calls.size();
    // The a in the list does have a verdict, but the item passed in has none. The model decides by
    // the item it is given.
    test::runTask(model.agree(alertFakeItem("a", "pending", std::nullopt)));
    EXPECT_EQ(service->calls.size(), before) << "no verdict: nothing happens";
    EXPECT_TRUE(model.busy().isEmpty());
}

TEST_F(AlertCheckModelTest, FailuresSayWhatFailedAndKeepWhatWasShown)
{
    test::runTask(model.load());
    // Has to exist before the first failure, because the log line checked at the end is written by
    // the filter switch just below.
    Log::Capture log;
    // The return type is spelled out because a lambda that only throws would otherwise return void
    // and not fit the callback.
    service->onList = [](const AlertFakeCall&) -> AlertAuditPage { throw NotificationSettingsError("The checker is off."); };
    test::runTask(model.setFilter(AlertFilter::vague));
    EXPECT_EQ(model.error(), "The alert list could not load: The checker is off.");
    EXPECT_EQ(ids(), (QStringList{"a", "b"})) << "the old list stays";
    // The failed switch left the cursor c1 in place, so a next page is really requested, and it
    // fails with its own wording.
    test::runTask(model.loadMore());
    EXPECT_EQ(model.error(), "More alerts could not load: The checker is off.");
    EXPECT_EQ(model.nextCursor(), "c1");
    service->onRecheck = [](const AlertFakeCall&) { throw NotificationSettingsError("Could not start the check."); };
    test::runTask(model.recheck(model.items()[0]));
    // The first half is the model's own prefix and the second is the service's message. They
    // happen to read alike here.
    EXPECT_EQ(model.error(), "Could not start the check: Could not start the check.");
    EXPECT_EQ(service->kinds().last(), "recheck") << "no reload after a refused check";
    service->onFeedback = [](const AlertFakeCall&) { throw NotificationSettingsError("Your answer could not be saved."); };
    test::runTask(model.agree(model.items()[0]));
    EXPECT_EQ(model.error(), "Your answer could not be saved: Your answer could not be saved.");
    // The answer is now accepted and only the following read of the alert fails, which gets a
    // different line from a refused answer.
    service->onFeedback = [](const AlertFakeCall&) {};
    service->onItem = [](const AlertFakeCall&) -> AlertAuditItem { throw NotificationSettingsError("That alert could not load."); };
    test::runTask(model.agree(model.items()[0]));
    EXPECT_EQ(model.error(), "The alert could not refresh: That alert could not load.");
    // Three actions on the same alert failed at different steps, and none of them left its busy
    // mark behind.
    EXPECT_TRUE(model.busy().isEmpty());
    EXPECT_TRUE(log.lines().contains("DROVANIX alert-check: The alert list could not load: The checker is off."));
}

TEST_F(AlertCheckModelTest, AModelMadeWithAPageShowsItAndSendsNothing)
{
    // The page is handed to the constructor in place of std::nullopt. Items and cursor are there
    // at once, without a load.
    AlertCheckModel canned(service, alertFakePage({"p1", "p2"}, "next"));
    EXPECT_EQ(canned.items().size(), 2);
    EXPECT_EQ(canned.nextCursor(), "next");
    EXPECT_TRUE(service->calls.isEmpty());
}

} // namespace
} // namespace tolvane
