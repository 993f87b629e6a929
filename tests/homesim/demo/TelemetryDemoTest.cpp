// The demo fleet's telemetry route: batches are stored and receipted with a
// repeated event counted as dropped; the scripted answers come one per POST
// in order; a body of the wrong shape and an unknown script are refused; the
// routes need the sign-in.
#include "support/HomesimFixture.h"

#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace tolvane::test {
namespace {

const QString kTelemetryRoute = QStringLiteral("/api/home/telemetry/events");

class TelemetryDemoTest : public DemoFleetTest {
protected:
    static QJsonObject batch(std::initializer_list<int> seqs)
    {
        QJsonArray events;
        for (const int seq : seqs)
            events.append(QJsonObject{{"v", 1}, {"seq", seq}, {"device", QJsonObject{{"id", "dev-1"}}}, {"kind", "click"}});
        return QJsonObject{{"events", events}};
    }
};

} // namespace

TEST_F(TelemetryDemoTest, BatchesAreReceiptedAndScriptedAnswersComeInTurn)
{
    EXPECT_EQ(signedIn("POST", kTelemetryRoute, batch({1, 2, 3})).json().toObject(), (QJsonObject{{"accepted", 3}, {"dropped", 0}}));
    // Sent again with one new event: the two already stored are dropped.
    EXPECT_EQ(signedIn("POST", kTelemetryRoute, batch({2, 3, 4})).json().toObject(), (QJsonObject{{"accepted", 1}, {"dropped", 2}}));

    ASSERT_EQ(signedIn("POST", "/api/homesim/telemetry/script", QJsonObject{{"answers", QJsonArray{"422", "503", "no-dropped"}}}).status, 200);
    struct Case {
        int status;
        QJsonObject body;
    };
    const QList<Case> cases{
        {422, QJsonObject{{"error", "The batch was refused."}}},
        {503, QJsonObject{{"error", "Telemetry is not taking events right now."}}},
        {200, QJsonObject{{"accepted", 1}}},
        {200, QJsonObject{{"accepted", 0}, {"dropped", 1}}}, // the script is used up
    };
    for (const Case& c : cases) {
        const Reply answer = signedIn("POST", kTelemetryRoute, batch({5}));
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.json().toObject(), c.body);
    }
    const QJsonObject received = signedIn("GET", "/api/homesim/telemetry/received").json().toObject();
    EXPECT_EQ(received.value("posts").toInt(), 6);
    QList<int> seqs;
    for (const QJsonValue& event : received.value("events").toArray()) seqs.append(event.toObject().value("seq").toInt());
    EXPECT_EQ(seqs, (QList<int>{1, 2, 3, 4, 5}));
}

TEST_F(TelemetryDemoTest, WrongShapesAndStrangersAreRefused)
{
    EXPECT_EQ(signedIn("POST", kTelemetryRoute, QJsonObject{{"events", "none"}}).status, 400);
    EXPECT_EQ(signedIn("POST", kTelemetryRoute, QByteArray("not json")).status, 400);
    EXPECT_EQ(signedIn("POST", "/api/homesim/telemetry/script", QJsonObject{{"answers", QJsonArray{"422", "teapot"}}}).status, 400);
    // The refused script queued nothing: the next batch is stored.
    EXPECT_EQ(signedIn("POST", kTelemetryRoute, batch({9})).status, 200);
    EXPECT_NE(send("POST", kTelemetryRoute, QJsonDocument(batch({10})).toJson(), {{"Content-Type", "application/json"}}).status, 200);
    EXPECT_NE(get("/api/homesim/telemetry/received").status, 200);
}

} // namespace tolvane::test
