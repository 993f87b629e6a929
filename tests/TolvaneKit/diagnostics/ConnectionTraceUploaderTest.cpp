// The trace uploader against the stand-in server: the batch's order and
// limit, its delivery target, the ring left as it was, and answers that do
// not read.
#include "TolvaneKit/diagnostics/ConnectionTraceUploader.h"

#include "TolvaneKit/diagnostics/ConnectionTraceRing.h"
#include "TolvaneKit/networking/APIError.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

using namespace tolvane;
namespace TC = tolvane::ConnectionTraceContract;

namespace {

// Sends traces from a ring, plus extra ones, through ConnectionTraceUploader to a simulated
// server, then reads back the request the server recorded. The fixture registers a good answer for
// the upload path before each test, and the failure test scripts other answers over it. Control
// runs from the ring and the extras through send to the server; the tests then compare the
// recorded body and the parsed answer.
const QString kUploadPath = QStringLiteral("/api/home/diagnostics/connection-trace");

ConnectionTrace uploadTrace(const QString& id)
{
    ConnectionTrace trace;
    trace.traceId = id;
    trace.kind = TC::Kind::open;
    trace.target = {QStringLiteral("server"), QStringLiteral("claude")};
    trace.startedAt = QStringLiteral("2026-12-19T08:00:00Z");
    return trace;
}

class ConnectionTraceUploaderTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // The stored count of 7 matches no batch size used here, so a test that sees 7 knows it
        // was read from the answer and not counted locally.
        server().routeJson("POST", kUploadPath, QJsonObject{{"ok", true}, {"stored", 7}, {"batchId", "b1"}, {"delivered", "queued"}});
    }
    ConnectionTraceUploader uploader() const
    {
        return ConnectionTraceUploader(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false));
    }
    // Returns the trace ids of the latest upload in body order. Call it only after a send: last()
    // needs at least one recorded request.
    QStringList sentIds()
    {
        QStringList ids;
        for (const QJsonValue& t : server().requestsTo(kUploadPath).last().json().toObject().value("traces").toArray())
            ids.append(t.toObject().value("traceId").toString());
        return ids;
    }
    // GoogleTest builds a new fixture object for each test, so every test starts with its own
    // empty ring.
    std::shared_ptr<ConnectionTraceRing> ring = std::make_shared<ConnectionTraceRing>(std::nullopt);
};

} // namespace

// 50 in the ring and 15 extra: the last 10 extra, then all 50, newest first.
TEST_F(ConnectionTraceUploaderTest, ExtraTracesGoFirstAndTheLeadingOnesFallAway)
{
    // r50 is appended last and is therefore the newest, which is why the expected ring part counts
    // down from r50 to r1.
    for (int i = 1; i <= 50; ++i) ring->append(uploadTrace(QStringLiteral("r%1").arg(i)));
    QList<ConnectionTrace> extra;
    QStringList expected;
    for (int i = 1; i <= 15; ++i) extra.append(uploadTrace(QStringLiteral("x%1").arg(i)));
    // Of the 15 extras x1 to x5 fall away and x6 to x15 stay in their given order, so the batch
    // holds 10 + 50 = 60 traces.
    for (int i = 6; i <= 15; ++i) expected.append(QStringLiteral("x%1").arg(i));
    for (int i = 50; i >= 1; --i) expected.append(QStringLiteral("r%1").arg(i));
    const ConnectionTraceBatch::DeliverTo to{"workstation", "codex", "w-2291"};
    const ConnectionTraceUploadResponse answer = test::runTask(uploader().send(ring, extra, to));
    EXPECT_TRUE(answer.deliveredToSession());
    EXPECT_EQ(answer.stored, 7);
    EXPECT_EQ(sentIds(), expected);
    const homesim::SimRequest sent = server().requestsTo(kUploadPath).last();
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_EQ(sent.json().toObject().value("deliverTo").toObject(), to.toJson());
    EXPECT_EQ(ring->recent().size(), 50) << "the ring keeps its traces";
}

TEST_F(ConnectionTraceUploaderTest, AnEmptyRingStillPostsAnEmptyBatchWithoutATarget)
{
    test::runTask(uploader().send(ring, {}, std::nullopt));
    const QJsonObject body = server().requestsTo(kUploadPath).last().json().toObject();
    // Comparing the whole body also shows that a missing target leaves the "deliverTo" key out,
    // rather than sending it as null.
    EXPECT_EQ(body, (QJsonObject{{"traces", QJsonArray{}}}));
}

TEST_F(ConnectionTraceUploaderTest, FailuresAreTheClientsErrors)
{
    // The first two cases fail by status. The last two arrive as ordinary JSON but lack "ok" or
    // are an array, and must end in the same error type as a failed status.
    const QList<std::pair<const char*, homesim::SimResponse>> cases{
        {"a status", homesim::SimResponse::error(500, "store full")},
        {"signed out", homesim::SimResponse::error(401, "sign in")},
        {"no ok", homesim::SimResponse::json(QJsonObject{{"stored", 1}})},
        {"not an object", homesim::SimResponse::json(QJsonArray{1, 2})},
    };
    for (const auto& [what, answer] : cases) {
        SCOPED_TRACE(what);
        server().script("POST", kUploadPath, answer, 1);
        EXPECT_THROW(test::runTask(uploader().send(ring, {}, std::nullopt)), APIError);
    }
}
