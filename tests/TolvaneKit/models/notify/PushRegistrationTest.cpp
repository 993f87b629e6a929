// Push registration records: the token as lower-case hex, the platform and
// environment a registration names, the exact keys it writes, and the strict
// reading of the server's answer.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/notify/PushRegistration.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;

// Checks how a registration is built from raw device facts, written to JSON and read back. A table
// drives make() through its choices of hex, platform and environment; the later tests cover the
// request bytes and the server's reply.
TEST(PushRegistration, MakesTheTokenHexThePlatformAndTheEnvironment)
{
    struct Case {
        QByteArray token;
        bool isPad, isMac;
        QString env;
        QString hex, platform, environment;
    };
    // Each byte gives two hex digits, so 0x01 is "01". The Mac flag wins when both flags are set,
    // and any environment other than the exact "development" becomes "production", as "staging"
    // does.
    const QList<Case> cases{
        {QByteArray::fromHex("00ff10ab"), false, false, "development", "00ff10ab", "ios", "development"},
        {QByteArray("\xDE\xAD", 2), true, false, "production", "dead", "ipados", "production"},
        {QByteArray("\x01", 1), true, true, "Development", "01", "macos", "production"}, // exact match only
        {QByteArray(), false, false, "staging", "", "ios", "production"},                 // zero bytes: empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex.toStdString());
        const PushRegistration r = PushRegistration::make(c.token, c.isPad, c.isMac, c.env, "app.x");
        EXPECT_EQ(r, (PushRegistration{c.hex, c.platform, c.environment, "app.x"}));
    }
    EXPECT_EQ(PushEnvironment::current(), "production") << "no provisioning profile on this desktop";
}

TEST(PushRegistration, WritesAllFourKeysAndReadsThemStrictly)
{
    const PushRegistration r{"0a", "ios", "production", "app.x"};
    // The wire names are env and bundleId; the byte comparison also fixes the key order.
    EXPECT_EQ(r.toJsonBytes(), R"({"deviceToken":"0a","platform":"ios","env":"production","bundleId":"app.x"})");
    EXPECT_EQ(PushRegistration::fromJson(QJsonDocument::fromJson(r.toJsonBytes()).object()), r);
    // Only bundleId is missing, and that alone must make the read throw.
    EXPECT_THROW(PushRegistration::fromJson(QJsonObject{{"deviceToken", "0a"}, {"platform", "ios"}, {"env", "production"}}),
                 std::exception);
    EXPECT_EQ(PushUnregistration{"0a"}.toJsonBytes(), R"({"deviceToken":"0a"})");
}

TEST(PushRegistration, TheReplyNeedsOk)
{
    const PushRegisterReply full = PushRegisterReply::fromJson(QJsonObject{{"ok", true}, {"devices", 3}});
    EXPECT_TRUE(full.ok);
    EXPECT_EQ(full.devices, 3);
    // A reply with ok false is valid and decodes; devices is optional and stays unset.
    EXPECT_FALSE(PushRegisterReply::fromJson(QJsonObject{{"ok", false}}).devices);
    // In turn: ok missing, ok not a boolean, devices sent as text.
    for (const QJsonObject& bad : {QJsonObject{{"devices", 1}}, QJsonObject{{"ok", "yes"}}, QJsonObject{{"ok", true}, {"devices", "1"}}})
        EXPECT_THROW(PushRegisterReply::fromJson(bad), std::exception) << QJsonDocument(bad).toJson().toStdString();
}
