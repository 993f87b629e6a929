/*
 * Checks the client that sets up a new computer and removes an existing one. Creating asks for a
 * ticket, rebuilds its link with the chosen system and name, then asks for a QR image, and any
 * step that fails stops the ones after it. Removing lists the computer's sessions, archives them
 * one by one and deletes the computer only when all were archived. Refusals arrive as
 * ComputerSetupFailure with a text to show, while answers of the wrong shape arrive as the
 * client's APIError. The tests compare the recorded requests as well as the results, since the
 * order and the absence of a request matter here.
 */
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/machines/ComputerSetupClient.h"

#include "support/RunTask.h"
#include "tests/TolvaneKit/stores/machines/MachineClientTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;
using homesim::SimResponse;

namespace {

const QString kTicket = QStringLiteral("/api/home/machines/setup-ticket");
const QString kQR = QStringLiteral("/api/home/machines/setup-ticket-qr");
const QString kOrganize = QStringLiteral("/api/home/session-organization");
// Begins with an XML declaration, so the successful create below also shows that the svg element
// need not come first.
const QByteArray kSvg = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"></svg>";

class ComputerSetupClientTest : public test::MachineClientTest {
protected:
    ComputerSetupClient setup() const { return ComputerSetupClient(client()); }

    void ticketAnswers(const QJsonObject& answer) { server().routeJson("POST", kTicket, answer); }
    void qrAnswers(const QByteArray& body, const QByteArray& type = "image/svg+xml")
    {
        server().route("POST", kQR, [body, type](const homesim::SimRequest&) { return SimResponse::text(body, 200, type); });
    }
    // Returns the message of a failed create, or a marker text when it succeeded. Only
    // ComputerSetupFailure is caught, so tests that expect an APIError call create directly.
    QString createFailure(const QString& name = QStringLiteral("Studio PC"))
    {
        try {
            test::runTask(setup().create(name, QStringLiteral("windows")));
        } catch (const ComputerSetupFailure& failure) {
            return failure.message();
        }
        return QStringLiteral("(no failure)");
    }
    // Collects the requests to one path in the order they were sent. The cast is there because
    // server() is not const; the requests are only read.
    QList<homesim::SimRequest> requestsTo(const QString& path) const
    {
        QList<homesim::SimRequest> out;
        for (const homesim::SimRequest& r : const_cast<ComputerSetupClientTest*>(this)->server().requests())
            if (r.path == path) out.append(r);
        return out;
    }
    static QJsonObject goodTicket(const QString& addUrl = QStringLiteral("https://tolvane.example/add/t1"))
    {
        return {{"ok", true}, {"ticket", "t1"}, {"shortCode", "K7Q2M9XD"}, {"addUrl", addUrl}};
    }
};

} // namespace

// Each "os" and "name" item already in the link is dropped, repeats included, and the new pair
// goes at the end. In the first case os=mac, name=old and os=linux go, ref=7 stays, and os=windows
// and name=Studio%20PC follow it.
TEST(ComputerSetupLink, TheQueryKeepsOtherItemsAndEndsWithOsThenName)
{
    struct Case {
        const char* addUrl;
        const char* expected;
    } cases[] = {
        {"https://t.example/add/x?os=mac&ref=7&name=old&os=linux", "https://t.example/add/x?ref=7&os=windows&name=Studio%20PC"},
        {"https://t.example/add/x", "https://t.example/add/x?os=windows&name=Studio%20PC"},
        // Exact, case-sensitive names only; other items keep their order.
        {"https://t.example/add/x?OS=mac&b=2&a=1", "https://t.example/add/x?OS=mac&b=2&a=1&os=windows&name=Studio%20PC"},
    };
    for (const Case& c : cases) {
        const QUrl link = ComputerSetupClient::setupLink(QString::fromLatin1(c.addUrl), "windows", "Studio PC");
        EXPECT_EQ(link.toString(QUrl::FullyEncoded), QString::fromLatin1(c.expected)) << c.addUrl;
    }
    // A name cannot add query items of its own.
    EXPECT_EQ(ComputerSetupClient::setupLink("https://t.example/a", "linux", "A&os=mac").query(QUrl::FullyEncoded),
              "os=linux&name=A%26os%3Dmac");
}

// The id is escaped as a single segment: in "a b/c" the space becomes %20 and the slash %2F, so it
// cannot add a path level. The suffix is added after that and keeps its slash.
TEST(ComputerSetupLink, MachinePathsAreOneEscapedSegmentAndDotSegmentsAreRefused)
{
    EXPECT_EQ(ComputerSetupClient::machinePath("pc-7", "/sessions"), "/api/home/machines/pc-7/sessions");
    EXPECT_EQ(ComputerSetupClient::machinePath("a b/c"), "/api/home/machines/a%20b%2Fc");
    // Escaping leaves dots as they are, so "." and ".." would still act as path steps, and an
    // empty id would leave no segment for the computer. These are refused with an exception.
    for (const char* bad : {"", ".", ".."})
        EXPECT_THROW(ComputerSetupClient::machinePath(QString::fromLatin1(bad)), APIError) << bad;
}

TEST_F(ComputerSetupClientTest, CreateSendsTheNameAndReturnsTheRebuiltLinkAndCode)
{
    // The link arrives with os=mac while the call asks for linux, so the result shows which of the
    // two wins.
    ticketAnswers(goodTicket("https://tolvane.example/add/t1?os=mac&ref=7"));
    qrAnswers(kSvg);
    const ComputerSetupClient::Created created = test::runTask(setup().create("Studio PC", "linux"));
    EXPECT_EQ(created.url.toString(QUrl::FullyEncoded), "https://tolvane.example/add/t1?ref=7&os=linux&name=Studio%20PC");
    EXPECT_EQ(created.code, "K7Q2M9XD");
    ASSERT_EQ(requestsTo(kTicket).size(), 1);
    // The ticket request carries the name alone. The system is sent only with the QR request, as
    // "kind", together with the ticket just received.
    EXPECT_EQ(requestsTo(kTicket).first().body, R"({"name":"Studio PC"})");
    ASSERT_EQ(requestsTo(kQR).size(), 1);
    EXPECT_EQ(requestsTo(kQR).first().body, R"({"ticket":"t1","kind":"linux","name":"Studio PC"})");
}

TEST_F(ComputerSetupClientTest, RefusedTicketsFailWithTheClientsOwnText)
{
    const QString couldNot = ComputerSetupClient::createFailedMessage();
    // The last link has an opening bracket in its host that is never closed, so it is no valid
    // URL. It fails the same way as a missing short code, although the server said ok.
    struct Case {
        QJsonObject answer;
        QString failure;
    } cases[] = {
        {{{"ok", true}, {"ticket", "t1"}, {"addUrl", "https://t.example/a"}}, couldNot}, // no short code
        {{{"ok", false}, {"error", "Server says no"}}, couldNot},                        // the server's text is not shown
        {{{"ticket", "t1"}, {"shortCode", "C"}, {"addUrl", "https://t.example/a"}}, couldNot}, // no "ok"
        {{{"ok", true}, {"ticket", "t1"}, {"shortCode", "C"}, {"addUrl", "http://[::1"}}, couldNot},
    };
    for (const Case& c : cases) {
        ticketAnswers(c.answer);
        // The QR path would answer well, so the failure can only come from the ticket. The zero
        // count after the loop shows that the ticket and its link are checked before any QR
        // request is sent.
        qrAnswers(kSvg);
        EXPECT_EQ(createFailure(), c.failure) << QJsonDocument(c.answer).toJson().toStdString();
    }
    EXPECT_EQ(requestsTo(kQR).size(), 0);
}

TEST_F(ComputerSetupClientTest, AQRAnswerThatIsNoSvgReturnsNoLink)
{
    ticketAnswers(goodTicket());
    // The length of 10 is given because the bytes hold NULs, at which a plain string would be cut.
    // The upper-case tag is refused too, since XML names are case-sensitive.
    for (const QByteArray& body : {QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), QByteArray(R"({"ok":true})"), QByteArray("<SVG></SVG>")}) {
        qrAnswers(body, "application/octet-stream");
        EXPECT_EQ(createFailure(), ComputerSetupClient::qrFailedMessage());
    }
}

TEST_F(ComputerSetupClientTest, AWronglyShapedTicketAnswerIsTheClientsDecodingError)
{
    // "ok" holds a string where a boolean belongs. That is a decoding error and not a refusal, so
    // the fixed text for a failed create is not used.
    ticketAnswers(QJsonObject{{"ok", "yes"}});
    EXPECT_THROW(test::runTask(setup().create("A", "windows")), APIError);
    server().route("POST", kTicket, [](const homesim::SimRequest&) { return SimResponse::text("not json", 200); });
    EXPECT_THROW(test::runTask(setup().create("A", "windows")), APIError);
}

TEST_F(ComputerSetupClientTest, RemovalArchivesInOrderStopsAtTheFirstRefusalAndDeletesOnlyAfterAll)
{
    server().routeJson("GET", "/api/home/machines/pc-7/sessions",
                       QJsonObject{{"ok", true},
                                   {"sessions", QJsonArray{QJsonObject{{"machine", "pc-7"}, {"cli", "claude"}, {"id", "a"}},
                                                           QJsonObject{{"machine", "pc-7"}, {"cli", "codex"}, {"id", "b"}},
                                                           QJsonObject{{"machine", "pc-7"}, {"cli", "claude"}, {"id", "c"}}}}});
    int archives = 0;
    server().route("POST", kOrganize, [&archives](const homesim::SimRequest&) {
        ++archives;
        // Session a is archived, b gets the refusal on the second call, and c is never sent.
        return SimResponse::json(archives == 2 ? QJsonObject{{"ok", false}} : QJsonObject{{"ok", true}});
    });
    server().routeJson("DELETE", "/api/home/machines/pc-7", QJsonObject{{"ok", true}});
    try {
        test::runTask(setup().remove(MachineID("pc-7")));
        ADD_FAILURE() << "the removal succeeded";
    } catch (const ComputerSetupFailure& failure) {
        EXPECT_EQ(failure.message(), "Tolvane could not archive a session.");
    }
    const QList<homesim::SimRequest> sent = requestsTo(kOrganize);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).body, R"({"machine":"pc-7","cli":"claude","id":"a","action":"archive"})");
    EXPECT_EQ(sent.at(1).body, R"({"machine":"pc-7","cli":"codex","id":"b","action":"archive"})");
    // The DELETE route is ready to answer, so a count of 0 means that the client never asked for
    // the deletion.
    EXPECT_EQ(server().hitCount("/api/home/machines/pc-7"), 0);
}

TEST_F(ComputerSetupClientTest, RemovalAnswersAndTheirFailures)
{
    // An empty listing deletes at once; a deletion answer holding only "ok" cleaned nothing.
    server().routeJson("GET", "/api/home/machines/pc-7/sessions", QJsonObject{{"ok", true}});
    server().routeJson("DELETE", "/api/home/machines/pc-7", QJsonObject{{"ok", true}});
    // The listing has no "sessions" member, which reads as no sessions, so no archive request is
    // sent before the deletion.
    const ComputerSetupClient::Removed removed = test::runTask(setup().remove(MachineID("pc-7")));
    EXPECT_FALSE(removed.pcCleaned);
    EXPECT_FALSE(removed.note);
    EXPECT_FALSE(removed.tailscaleFollowUp);
    EXPECT_EQ(server().hitCount(kOrganize), 0);

    const auto failureOf = [this] {
        try {
            test::runTask(setup().remove(MachineID("pc-7")));
        } catch (const ComputerSetupFailure& failure) {
            return failure.message();
        }
        return QStringLiteral("(no failure)");
    };
    // pcCleaned alone does not count as success: without "ok" the deletion is taken as failed,
    // with the fixed text.
    server().routeJson("DELETE", "/api/home/machines/pc-7", QJsonObject{{"pcCleaned", true}});
    EXPECT_EQ(failureOf(), "Tolvane could not remove this computer.");
    // The server's own text is shown here, unlike in a refused ticket, where it is replaced.
    server().routeJson("DELETE", "/api/home/machines/pc-7", QJsonObject{{"ok", false}, {"error", "Still in use."}});
    EXPECT_EQ(failureOf(), "Still in use.");
    // The DELETE route still holds its refusal, yet the message is the one for the listing,
    // because the listing is read first and ends the removal.
    server().routeJson("GET", "/api/home/machines/pc-7/sessions", QJsonObject{{"ok", false}});
    EXPECT_EQ(failureOf(), "Tolvane could not load this computer's sessions.");

    // One session without "cli" makes the whole listing unreadable: nothing archived, nothing deleted.
    server().clearRequests();
    server().routeJson("GET", "/api/home/machines/pc-7/sessions",
                       QJsonObject{{"ok", true}, {"sessions", QJsonArray{QJsonObject{{"machine", "pc-7"}, {"id", "a"}}}}});
    EXPECT_THROW(test::runTask(setup().remove(MachineID("pc-7"))), APIError);
    // Both counts start from clearRequests, since the removals above already reached the deletion
    // path.
    EXPECT_EQ(server().hitCount(kOrganize), 0);
    EXPECT_EQ(server().hitCount("/api/home/machines/pc-7"), 0);
}
