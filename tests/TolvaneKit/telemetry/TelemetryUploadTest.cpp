// The interaction recorder's batch upload against the stand-in server's
// telemetry route, on a manual clock.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/telemetry/InteractionEventBatch.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/DemoFleetTest.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using namespace tolvane;

namespace {

const QString kUploadRoute = QStringLiteral("/api/home/telemetry/events");

class TelemetryUploadTest : public test::DemoFleetTest {
protected:
    void SetUp() override
    {
        test::DemoFleetTest::SetUp();
        recorder = std::make_unique<InteractionRecorder>(&prefs, std::nullopt, QStringLiteral("upload-device"), &clock);
    }
    void TearDown() override
    {
        recorder.reset();
        test::DemoFleetTest::TearDown();
    }

    APIClient client(const QString& cookieValue) const
    {
        return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(cookieValue), nullptr, nullptr, false);
    }
    APIClient signedInClient() const { return client(QString::fromLatin1(cookie.mid(cookie.indexOf('=') + 1))); }

    /// Records `count` clicks, opening a new rate window before each 30.
    void recordClicks(int count)
    {
        for (int i = 0; i < count; ++i) {
            if (i % InteractionRecorder::rateLimit == 0) clock.advance(1000);
            ASSERT_TRUE(recorder->record(InteractionKind::click));
        }
    }
    void script(const QStringList& answers)
    {
        ASSERT_EQ(signedIn("POST", "/api/homesim/telemetry/script", QJsonObject{{"answers", QJsonArray::fromStringList(answers)}}).status, 200);
    }
    /// The "seq" of every event of each POST, in order.
    QList<QList<qint64>> postedBatches()
    {
        QList<QList<qint64>> out;
        for (const homesim::SimRequest& request : server().requestsTo(kUploadRoute)) {
            QList<qint64> seqs;
            for (const QJsonValue& event : request.json().toObject().value("events").toArray())
                seqs.append(event.toObject().value("seq").toInteger());
            out.append(seqs);
        }
        return out;
    }
    int posts() { return server().hitCount(kUploadRoute); }
    void flushOnce(const APIClient& api) { test::runTask(recorder->flush(api.telemetryClient())); }

    QTemporaryDir dir;
    QSettings settings{dir.path() + "/prefs.ini", QSettings::IniFormat};
    Preferences prefs{&settings};
    ManualClock clock;
    std::unique_ptr<InteractionRecorder> recorder;
};

QList<qint64> seqRange(qint64 first, qint64 last)
{
    QList<qint64> out;
    for (qint64 s = first; s <= last; ++s) out.append(s);
    return out;
}

TEST_F(TelemetryUploadTest, WaitingEventsGoOutThirtyAtATimeOldestFirst)
{
    recordClicks(44);
    clock.advance(4000); // the loop runs, but no request has named a server yet
    EXPECT_EQ(posts(), 0);
    EXPECT_EQ(recorder->pendingCount(), 44);

    // The first request to a real host names the upload client; the 45th
    // event asks for an upload at once.
    recorder->requestStarted();
    ASSERT_TRUE(recorder->recordRequest("/api/home/machines", "GET", 200, 12, signedInClient().telemetryClient()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return posts() == 1 && !recorder->isFlushing(); }, 5000));
    EXPECT_EQ(recorder->pendingCount(), 15);

    clock.advance(2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posts() == 2 && !recorder->isFlushing(); }, 5000));
    EXPECT_EQ(postedBatches(), (QList<QList<qint64>>{seqRange(1, 30), seqRange(31, 45)}));
    EXPECT_EQ(recorder->pendingCount(), 0);
    EXPECT_EQ(recorder->droppedCount(), 0);
    EXPECT_FALSE(recorder->isRetryScheduled());

    // The server stored all 45, and a batch sent again is counted as dropped by its receipt.
    EXPECT_EQ(signedIn("GET", "/api/homesim/telemetry/received").json().toObject().value("events").toArray().size(), 45);
}

TEST_F(TelemetryUploadTest, EachKindOfAnswerKeepsOrGivesUpTheBatch)
{
    struct Case {
        const char* name;
        QString answer;   // scripted answer ("" = a normal receipt)
        bool signedOut;   // the client's cookie is not a sign-in
        qsizetype pendingAfter;
        qint64 droppedAfter;
        qint64 retryDelayMs;
        bool retryScheduled;
    };
    const QList<Case> cases{
        {"receipt", "", false, 5, 0, 2000, false},
        {"422 refused", "422", false, 5, 30, 2000, false},
        {"signed out", "", true, 5, 30, 2000, false},
        {"503 unavailable", "503", false, 35, 0, 4000, true},
        {"receipt without dropped", "no-dropped", false, 35, 0, 4000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = std::make_unique<InteractionRecorder>(&prefs, std::nullopt, QStringLiteral("upload-device"), &clock);
        recordClicks(35);
        if (!c.answer.isEmpty()) script({c.answer});
        flushOnce(c.signedOut ? client(QStringLiteral("not-a-session")) : signedInClient());
        EXPECT_EQ(recorder->pendingCount(), c.pendingAfter);
        EXPECT_EQ(recorder->droppedCount(), c.droppedAfter);
        EXPECT_EQ(recorder->retryDelayMs(), c.retryDelayMs);
        EXPECT_EQ(recorder->isRetryScheduled(), c.retryScheduled);
        // What is kept is the newest, in order.
        ASSERT_FALSE(recorder->pending().isEmpty());
        EXPECT_EQ(recorder->pending().last().seq, 35);
        EXPECT_EQ(recorder->pending().first().seq, c.pendingAfter == 35 ? 1 : 31);
    }
}

TEST_F(TelemetryUploadTest, RepeatedFailuresBackOffWhileTheLoopKeepsPosting)
{
    recordClicks(10);
    recorder->requestStarted();
    ASSERT_TRUE(recorder->recordRequest("/api/home/machines", "GET", 200, 12, signedInClient().telemetryClient()));
    script({"503", "503", "503"});

    // Every 2 s the loop posts again; each failure doubles the wait of the
    // retry that replaces the one before.
    QList<qint64> delays;
    for (int round = 1; round <= 3; ++round) {
        clock.advance(2000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return posts() == round && !recorder->isFlushing(); }, 5000)) << round;
        delays.append(recorder->retryDelayMs());
        EXPECT_TRUE(recorder->isRetryScheduled());
        EXPECT_EQ(recorder->pendingCount(), 11);
    }
    EXPECT_EQ(delays, (QList<qint64>{4000, 8000, 16000}));

    // The next post is stored: the wait goes back to 2 s, and the retry still
    // scheduled runs when its time comes (and finds nothing to send).
    clock.advance(2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posts() == 4 && !recorder->isFlushing(); }, 5000));
    EXPECT_EQ(recorder->retryDelayMs(), 2000);
    EXPECT_EQ(recorder->pendingCount(), 0);
    EXPECT_EQ(postedBatches().last(), seqRange(1, 11));
    EXPECT_TRUE(recorder->isRetryScheduled());
    clock.advance(16000);
    EXPECT_FALSE(recorder->isRetryScheduled());
    EXPECT_EQ(posts(), 4);
    EXPECT_EQ(recorder->droppedCount(), 0);
}

TEST_F(TelemetryUploadTest, AReceiptWithoutDroppedKeepsTheBatchForTheNextPost)
{
    recordClicks(4);
    recorder->requestStarted();
    ASSERT_TRUE(recorder->recordRequest("/api/home/machines", "GET", 200, 12, signedInClient().telemetryClient()));
    script({"no-dropped"});
    // The server stored the batch but its receipt has no "dropped": the
    // batch stays and goes again with the loop's next post.
    flushOnce(signedInClient());
    EXPECT_EQ(recorder->pendingCount(), 5);
    EXPECT_EQ(recorder->retryDelayMs(), 4000);
    clock.advance(2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posts() == 2 && !recorder->isFlushing(); }, 5000));
    EXPECT_EQ(postedBatches(), (QList<QList<qint64>>{seqRange(1, 5), seqRange(1, 5)}));
    // The server had stored the batch the first time: its receipt counts the five again as dropped.
    EXPECT_EQ(recorder->droppedCount(), 5);
    EXPECT_EQ(recorder->pendingCount(), 0);
}

TEST_F(TelemetryUploadTest, BackOffStopsDoublingAtSixtySeconds)
{
    recordClicks(3);
    script({"503", "503", "503", "503", "503", "503"});
    QList<qint64> delays;
    for (int i = 0; i < 6; ++i) {
        flushOnce(signedInClient());
        delays.append(recorder->retryDelayMs());
    }
    EXPECT_EQ(delays, (QList<qint64>{4000, 8000, 16000, 32000, 60000, 60000}));
}

TEST_F(TelemetryUploadTest, TurningRecordingOffDuringAPostDiscardsTheQueue)
{
    recordClicks(12);
    script({"slow"});
    bool done = false;
    auto flushing = [&]() -> QCoro::Task<void> {
        auto upload = recorder->flush(signedInClient().telemetryClient());
        co_await std::move(upload);
        done = true;
    };
    auto running = flushing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return posts() == 1; }, 5000));
    ASSERT_TRUE(recorder->isFlushing());
    recorder->setEnabled(false);
    EXPECT_EQ(recorder->pendingCount(), 0);
    EXPECT_EQ(recorder->droppedCount(), 12);

    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    // The answer finds none of its events; only the receipt's own "dropped" (0) is added.
    EXPECT_EQ(recorder->droppedCount(), 12);
    EXPECT_FALSE(recorder->isFlushing());
    // With recording off nothing is posted any more.
    flushOnce(signedInClient());
    EXPECT_EQ(posts(), 1);
}

TEST_F(TelemetryUploadTest, EventsRecordedDuringAPostGoWithTheNextBatch)
{
    recordClicks(5);
    script({"slow"});
    bool done = false;
    auto flushing = [&]() -> QCoro::Task<void> {
        auto upload = recorder->flush(signedInClient().telemetryClient());
        co_await std::move(upload);
        done = true;
    };
    auto running = flushing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return posts() == 1; }, 5000));
    recordClicks(2);
    // A second upload while the first is in flight does nothing.
    flushOnce(signedInClient());
    EXPECT_EQ(posts(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_EQ(recorder->pendingCount(), 2);
    flushOnce(signedInClient());
    EXPECT_EQ(postedBatches(), (QList<QList<qint64>>{seqRange(1, 5), seqRange(6, 7)}));
}

} // namespace

namespace {

TEST_F(TelemetryUploadTest, AScheduledRetryHoldsBackEarlyUploadsUntilRecordingIsTurnedOff)
{
    recordClicks(5);
    script({"503"});
    flushOnce(signedInClient());
    ASSERT_TRUE(recorder->isRetryScheduled());
    QSignalSpy due(recorder.get(), &InteractionRecorder::batchUploadDue);
    recordClicks(30);
    QCoreApplication::processEvents();
    EXPECT_EQ(due.count(), 0) << "35 wait, but a retry is scheduled";
    EXPECT_EQ(posts(), 1);

    // Turning recording off empties the queue, counts it, and puts the retry away.
    recorder->setEnabled(false);
    EXPECT_EQ(recorder->droppedCount(), 35);
    EXPECT_FALSE(recorder->isRetryScheduled());
    EXPECT_EQ(recorder->retryDelayMs(), 2000);
    clock.advance(10'000);
    EXPECT_EQ(posts(), 1);

    // On again: 30 waiting events ask for an upload at once.
    recorder->setEnabled(true);
    recordClicks(30);
    EXPECT_EQ(due.count(), 1);
}

// The recorder keeps the newest client longer than the connection it came
// with: a post through a client whose session is gone is a failure to retry,
// and the batch goes out through the next client a request names.
TEST_F(TelemetryUploadTest, AClientWhoseSessionIsGoneKeepsTheBatchForTheNextClient)
{
    recordClicks(6);
    auto session = std::make_unique<URLSession>();
    const APIClient shortLived(baseUrl(), signedInClient().auth(), session.get(), nullptr, false);
    recorder->requestStarted();
    ASSERT_TRUE(recorder->recordRequest("/api/home/machines", "GET", 200, 12, shortLived.telemetryClient()));
    session.reset();

    clock.advance(2000); // the loop posts through the kept client
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->isRetryScheduled() && !recorder->isFlushing(); }, 5000));
    EXPECT_EQ(posts(), 0);
    EXPECT_EQ(recorder->pendingCount(), 7);
    EXPECT_EQ(recorder->droppedCount(), 0);

    recorder->requestStarted();
    ASSERT_TRUE(recorder->recordRequest("/api/home/machines", "GET", 200, 12, signedInClient().telemetryClient()));
    clock.advance(2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posts() == 1 && !recorder->isFlushing(); }, 5000));
    EXPECT_EQ(postedBatches(), (QList<QList<qint64>>{seqRange(1, 8)}));
    EXPECT_EQ(recorder->pendingCount(), 0);
}

} // namespace
