/*
 * Feeds HTTP statuses and raw bodies through SessionTagError::from and checks the message, code
 * and status that come out, including answers that are not usable JSON.
 */
#include "TolvaneKit/models/organizer/SessionTagError.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(SessionTagError, RefusedAnswersReadAsMessageCodeAndStatus)
{
    // A 400 keeps the body's own text, trimmed, so " Name taken " reads "Name taken". A 401
    // ignores its body: "expired" becomes the fixed sign-in text. The last row has a code but no
    // error, so the message falls back while "maintenance" survives.
    struct Case {
        int status;
        QByteArray body;
        QString message;
        std::optional<QString> code;
    } cases[] = {
        {400, R"({"error":" Name taken ","code":"name_taken"})", "Name taken", "name_taken"},
        {400, R"({"error":"Name taken"})", "Name taken", std::nullopt},
        {401, R"({"error":"expired"})", "You are signed out. Sign in again.", "not_authenticated"},
        {503, "<html><body>restarting</body></html>", "Tolvane is not answering. Your last view is kept.",
         "server_unavailable"},
        {0, {}, "Tolvane is not answering. Your last view is kept.", "server_unavailable"},
        // A "code" beside an "error" that is not text is not the body's own.
        {502, R"({"error":5,"code":"x"})", "Tolvane is not answering. Your last view is kept.", "server_unavailable"},
        {503, R"({"code":"maintenance"})", "Tolvane is not answering. Your last view is kept.", "maintenance"},
    };
    for (const Case& c : cases) {
        const SessionTagError e = SessionTagError::from(c.status, c.body);
        EXPECT_EQ(e.message(), c.message) << c.body.constData();
        EXPECT_EQ(e.code(), c.code) << c.body.constData();
        EXPECT_EQ(e.status(), c.status);
        EXPECT_EQ(e.errorDescription(), c.message);
        // The temporary from toUtf8 lives until the statement ends, so the pointer stays valid
        // during the comparison.
        EXPECT_STREQ(e.what(), c.message.toUtf8().constData());
    }
}
