/*
 * Checks how a raw server answer (status, body and final path) is turned into one of three
 * failures: signed out, unavailable, or a server failure with its own text. It then checks what
 * each kind gives the user and the calling code.
 */
#include "TolvaneKit/networking/ServerFailure.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(ServerFailure, ClassifiesRawAnswers)
{
    struct Case {
        qint64 status;
        QByteArray body;
        std::optional<QString> finalPath;
        ServerFailure expected;
    };
    // The rows fix the precedence. A final path of exactly /login or a 401 means signed out
    // whatever the body says, and status 0 means unavailable even with an error text. Otherwise a
    // usable text from the body wins, trimmed: 429 with "slow down" keeps that text, while a bare
    // 429 is unavailable. A blank "error" does not fall through to "message". HTML is unavailable
    // in upper or lower case.
    const QList<Case> cases{
        {302, R"({"error":"moved"})", QString("/login"), ServerFailure::signedOut()},
        {200, "", QString("/login"), ServerFailure::signedOut()},
        {401, R"({"error":"expired"})", std::nullopt, ServerFailure::signedOut()},
        {0, R"({"error":"ignored"})", std::nullopt, ServerFailure::unavailable()},
        {500, R"({"error":"  disk full  "})", std::nullopt, ServerFailure::server("disk full")},
        {500, "", std::nullopt, ServerFailure::unavailable()},
        {404, "", std::nullopt, ServerFailure::server("The server could not do that (code 404).")},
        {200, "", std::nullopt, ServerFailure::server("The server could not do that (code 200).")},
        {429, "", std::nullopt, ServerFailure::unavailable()},
        {408, "", std::nullopt, ServerFailure::unavailable()},
        {429, R"({"message":"slow down"})", std::nullopt, ServerFailure::server("slow down")},
        {400, "<!doctype html><title>x</title>", std::nullopt, ServerFailure::unavailable()},
        {400, "<TITLE>Restarting</TITLE>", std::nullopt, ServerFailure::unavailable()},
        {409, R"({"error":"   ","message":"not used"})", std::nullopt, ServerFailure::server("The server could not do that (code 409).")},
        {503, R"({"error":"   ","message":"not used"})", std::nullopt, ServerFailure::unavailable()},
        {400, "just words", std::nullopt, ServerFailure::server("The server could not do that (code 400).")},
        {/*a path other than exactly /login*/ 302, "", QString("/login/"), ServerFailure::server("The server could not do that (code 302).")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerFailure::classify(c.status, c.body, c.finalPath), c.expected) << c.status << " " << c.body.constData();
}

TEST(ServerFailure, HTMLMarkerIsOnlyLookedForInTheFirst2048Bytes)
{
    // The marker starts at offset 2048, the first byte outside the window, so the body counts as
    // plain text.
    QByteArray late(2048, ' ');
    late += "<html>";
    EXPECT_EQ(ServerFailure::classify(400, late, std::nullopt), ServerFailure::server("The server could not do that (code 400)."));
    // The marker takes up offsets 2040 to 2045 and so lies wholly inside the window.
    QByteArray early(2040, ' ');
    early += "<html>";
    EXPECT_EQ(ServerFailure::classify(400, early, std::nullopt), ServerFailure::unavailable());
}

TEST(ServerFailure, MessagesCodesAndErrors)
{
    const ServerFailure signedOut = ServerFailure::signedOut();
    EXPECT_EQ(signedOut.message(), "You are signed out. Sign in again.");
    EXPECT_EQ(signedOut.code(), QString("not_authenticated"));
    EXPECT_EQ(signedOut.apiError(), APIError::notAuthenticated());

    const ServerFailure unavailable = ServerFailure::unavailable();
    EXPECT_EQ(unavailable.message(), "Tolvane is not answering. Your last view is kept.");
    EXPECT_EQ(unavailable.code(), QString("server_unavailable"));
    EXPECT_EQ(unavailable.apiError(), APIError::serverRestarting());

    // A server failure has no code of its own; its text is passed on unchanged, both as the
    // message and in the transport error.
    const ServerFailure server = ServerFailure::server("Quota reached.");
    EXPECT_EQ(server.message(), "Quota reached.");
    EXPECT_EQ(server.code(), std::nullopt);
    EXPECT_EQ(server.apiError(), APIError::transport("Quota reached."));
    // Equality covers the text, not just the kind, which the table of expected values above
    // depends on.
    EXPECT_NE(ServerFailure::server("a"), ServerFailure::server("b"));
}
