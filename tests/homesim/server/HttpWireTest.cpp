// The wire forms the stand-in server writes and the request heads it reads.
#include "homesim/HttpWire.h"

#include <gtest/gtest.h>

namespace tolvane::homesim {
namespace {

TEST(HttpWire, SseEventsCarryOneDataLinePerLine)
{
    // Each case gives an event name, its data and the exact bytes expected.
    struct Case {
        QByteArray event, data, expected;
    };
    // The data is split at every newline and each piece gets its own "data: " line, with a blank
    // line closing the event. An empty event name leaves out the "event:" line, while empty data
    // still writes one empty "data: " line. A trailing newline counts as a split too, so "ends
    // with newline\n" gives two data lines, the second one empty.
    const QList<Case> cases = {
        {"hello", "ready", "event: hello\ndata: ready\n\n"},
        {"update", "one\ntwo\nthree", "event: update\ndata: one\ndata: two\ndata: three\n\n"},
        {"", "plain", "data: plain\n\n"},
        {"ping", "", "event: ping\ndata: \n\n"},
        {"x", "ends with newline\n", "event: x\ndata: ends with newline\ndata: \n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(HttpWire::sseEvent(c.event, c.data), c.expected);
    }
}

TEST(HttpWire, ChunksAreHexSizedAndTheLastChunkEndsTheBody)
{
    // 26 bytes are 0x1a, so this length tells hex from decimal. The size counts the payload alone,
    // not the CRLF after it.
    EXPECT_EQ(HttpWire::chunk(QByteArray(26, 'a')), "1a\r\n" + QByteArray(26, 'a') + "\r\n");
    EXPECT_TRUE(HttpWire::chunk({}).isEmpty()); // an empty chunk would end the body
    EXPECT_EQ(HttpWire::lastChunk(), "0\r\n\r\n");
}

TEST(HttpWire, AnswersDescribeTheirBodyAndKeepExtraHeadersInOrder)
{
    // The body {"ok":true} is 11 bytes long. The Content-Length of 999 added below is dropped in
    // favour of that computed length, while both Set-Cookie lines stay separate and in the order
    // they were added.
    SimResponse response = SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    response.withHeader("Set-Cookie", "a=1").withHeader("Set-Cookie", "b=2").withHeader("Content-Length", "999");
    EXPECT_EQ(HttpWire::encode(response), "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
                                          "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\n\r\n{\"ok\":true}");
    // With true as second argument the body is left out, but the headers still announce its 11
    // bytes, as an answer to HEAD needs.
    EXPECT_EQ(HttpWire::encode(response, true), "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
                                                "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\n\r\n");

    // A 204 may carry no body, so the text set here is dropped and no Content-Length is written,
    // while the Content-Type line stays.
    SimResponse noContent = SimResponse::empty(204);
    noContent.body = "ignored";
    EXPECT_EQ(HttpWire::encode(noContent), "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\n\r\n");

    // 599 has no reason phrase of its own and gets the general "Server Error". The lower-case
    // content-type replaces the default one, so names are matched without regard to case. It is
    // written as spelled, among the extra headers after Content-Length.
    SimResponse typed = SimResponse::text("<p>", 599);
    typed.withHeader("content-type", "text/html");
    EXPECT_EQ(HttpWire::encode(typed), "HTTP/1.1 599 Server Error\r\nContent-Length: 3\r\ncontent-type: text/html\r\n\r\n<p>");
}

TEST(HttpWire, RequestHeadsAreParsedWithLowerCaseHeaderNames)
{
    // The query holds an escaped slash and an item without a value: the raw form keeps "a%2Fb",
    // queryValue() decodes it to "a/b", and "x" still counts as present.
    const auto request = HttpWire::parseHead("GET /api/home/terminal?session=a%2Fb&x HTTP/1.1\r\n"
                                             "Host: 127.0.0.1:9\r\nUpgrade: websocket\r\nConnection: keep-alive, Upgrade\r\n"
                                             "X-Twice: one\r\nx-twice: two\r\n\r\n");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->path, QStringLiteral("/api/home/terminal"));
    EXPECT_EQ(request->rawPathAndQuery, QStringLiteral("/api/home/terminal?session=a%2Fb&x"));
    EXPECT_EQ(request->queryValue(QStringLiteral("session")), QStringLiteral("a/b"));
    EXPECT_TRUE(request->query.hasQueryItem(QStringLiteral("x")));
    EXPECT_EQ(request->header("host"), "127.0.0.1:9");
    // Repeated headers whose names differ just in case are joined with a comma in order of
    // arrival.
    EXPECT_EQ(request->header("x-twice"), "one, two");
    // Connection is read as a list: "Upgrade" counts although "keep-alive" stands before it.
    EXPECT_TRUE(HttpWire::isWebSocketUpgrade(*request));

    // In turn: no HTTP version, a target without a leading slash, a header line without a colon,
    // and no input at all. Each must give no request instead of a half-filled one.
    for (const QByteArray& bad : {QByteArray("GET /x\r\n\r\n"), QByteArray("GET x HTTP/1.1\r\n\r\n"),
                                  QByteArray("GET /x HTTP/1.1\r\nno colon here\r\n\r\n"), QByteArray()}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(HttpWire::parseHead(bad).has_value());
    }
}

TEST(HttpWire, OnlyAGetWithUpgradeWebsocketAndConnectionUpgradeIsAWebSocketUpgrade)
{
    struct Case {
        QByteArray head;
        bool upgrade;
    };
    // The first row is accepted although "WebSocket" is in mixed case. The next three each spoil
    // one condition (Connection, Upgrade, method), and the last has neither header.
    const QList<Case> cases = {
        {"GET / HTTP/1.1\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: keep-alive\r\n\r\n", false},
        {"GET / HTTP/1.1\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n\r\n", false},
        {"POST / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", false},
        {"GET / HTTP/1.1\r\n\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head.toStdString());
        const auto request = HttpWire::parseHead(c.head);
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(HttpWire::isWebSocketUpgrade(*request), c.upgrade);
    }
    // The result is the offset just past the blank line, where the body starts: 16 bytes of
    // request line, 6 of header and 2 of blank line make 24. Without the blank line the head is
    // incomplete and the answer is -1.
    EXPECT_EQ(HttpWire::headEnd("GET / HTTP/1.1\r\nA: b\r\n\r\nbody"), 24);
    EXPECT_EQ(HttpWire::headEnd("GET / HTTP/1.1\r\nA: b\r\n"), -1);
}

} // namespace
} // namespace tolvane::homesim
