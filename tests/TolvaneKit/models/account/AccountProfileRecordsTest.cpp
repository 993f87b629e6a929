// The profile's derived values (initials, avatar bytes) and the strict
// decoding of the profile route's answer.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/account/AccountProfile.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

TEST(AccountProfileInitials, TwoWordsSplitOnSpacesDotsDashesAndUnderscores)
{
    struct Case {
        QString name;
        QString initials;
    };
    // Runs of separators produce no empty words, so leading and trailing ones do not matter, and a
    // name of separators alone gives an empty string. The first two words count, whatever
    // separates them: "jean-luc picard" gives J and L, not J and P.
    const Case cases[] = {
        {"ada lovelace", "AL"},
        {"jean-luc picard", "JL"},
        {"mary_ann.smith", "MA"},
        {"x", "X"},
        {"ada lovelace byron", "AL"},
        {"   ada   ", "A"},
        {" - _ . ", ""},
        {"", ""},
        {QString::fromUtf8("\u00e9mile\u00a0zola"), QString::fromUtf8("\u00c9Z")}, // no-break space separates
        {QString::fromUtf8("e\u0301mile zola"), QString::fromUtf8("E\u0301Z")},     // a whole grapheme is kept
        {QString::fromUtf8("\U0001F600 smile"), QString::fromUtf8("\U0001F600S")},
        {"\u00dfa weg", "SSW"}, // full upper-casing
    };
    for (const Case& c : cases) EXPECT_EQ(account_profile::initialsOf(c.name), c.initials) << c.name.toStdString();
}

TEST(AccountProfileAvatarData, OnlyStrictBase64AfterTheExactPngPrefix)
{
    struct Case {
        const char* name;
        std::optional<QString> url;
        // An absent value means the address was refused; an empty array means it was accepted but
        // carried no data. The "prefix alone" row depends on this difference.
        std::optional<QByteArray> bytes;
    };
    // The prefix must match exactly, including case, and the rest must be strict Base64: a line
    // break, missing padding or the url-safe letters reject the whole value instead of being
    // skipped.
    const Case cases[] = {
        {"absent", std::nullopt, std::nullopt},
        {"prefix alone", QStringLiteral("data:image/png;base64,"), QByteArray()},
        {"png", QStringLiteral("data:image/png;base64,iVBORw=="), QByteArray::fromHex("89504e47")},
        {"jpeg", QStringLiteral("data:image/jpeg;base64,iVBORw=="), std::nullopt},
        {"upper-case prefix", QStringLiteral("DATA:image/png;base64,iVBORw=="), std::nullopt},
        {"line break", QStringLiteral("data:image/png;base64,iVBO\nRw=="), std::nullopt},
        {"missing padding", QStringLiteral("data:image/png;base64,iVBORw"), std::nullopt},
        {"url-safe alphabet", QStringLiteral("data:image/png;base64,-_-_"), std::nullopt},
        {"non-Latin character", QStringLiteral("data:image/png;base64,iVBO\u00e9w=="), std::nullopt},
        {"web address", QStringLiteral("https://example.org/a.png"), std::nullopt},
    };
    for (const Case& c : cases) {
        AccountProfile profile;
        profile.avatarDataURL = c.url;
        EXPECT_EQ(profile.avatarData(), c.bytes) << c.name;
    }
}

TEST(AccountProfileQueue, OnlyExactlyQueue)
{
    AccountProfile profile;
    EXPECT_FALSE(profile.queuesWhileWorking());
    // The text is matched exactly, so another case counts like an unset value and does not queue.
    profile.sendWhileWorking = "Queue";
    EXPECT_FALSE(profile.queuesWhileWorking());
    profile.sendWhileWorking = "queue";
    EXPECT_TRUE(profile.queuesWhileWorking());
}

// The empty starting path makes error paths begin at the top-level key, as in "profile.revision".
AccountProfileResponse decodeProfileAnswer(const char* text)
{
    return json::decode<AccountProfileResponse>(json::parse(QByteArray(text)), QString());
}

TEST(AccountProfileResponseDecoding, RequiredKeysFailWithTheirPath)
{
    struct Case {
        const char* body;
        const char* path; // the key path the error names
    };
    // A required key reports the same path whether it is missing or unusable, as the two rows for
    // "ok" and the two for "profile" show. The last two rows cover optional keys: they may be
    // absent or null, but a value of the wrong type still fails the decoding.
    const Case cases[] = {
        {R"({"profile":{"account":"a","displayName":"A","revision":1}})", "ok"},
        {R"({"ok":"true","profile":{"account":"a","displayName":"A","revision":1}})", "ok"},
        {R"({"ok":true})", "profile"},
        {R"({"ok":true,"profile":null})", "profile"},
        {R"({"ok":true,"profile":{"account":"a","displayName":"A"}})", "profile.revision"},
        {R"({"ok":true,"profile":{"displayName":"A","revision":1}})", "profile.account"},
        {R"({"ok":true,"profile":{"account":"a","revision":1}})", "profile.displayName"},
        {R"({"ok":true,"profile":{"account":"a","displayName":"A","revision":1},"changed":true})", "changed"},
        {R"({"ok":true,"profile":{"account":"a","displayName":"A","revision":1},"machineRevision":"2"})", "machineRevision"},
    };
    for (const Case& c : cases) {
        try {
            decodeProfileAnswer(c.body);
            // ADD_FAILURE does not leave the test, so the remaining bodies still run when one
            // decodes by mistake.
            ADD_FAILURE() << "decoded: " << c.body;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.path(), QString::fromLatin1(c.path)) << c.body;
        }
    }
}

TEST(AccountProfileResponseDecoding, OptionalKeysMissingOrNullAreAbsent)
{
    const AccountProfileResponse bare = decodeProfileAnswer(
        R"({"ok":false,"profile":{"account":"a","displayName":"A","appearance":null,"revision":-4},"changed":null})");
    // A false ok does not stop the profile from being read, and a negative revision is taken as it
    // is.
    EXPECT_FALSE(bare.ok);
    EXPECT_EQ(bare.profile.revision, -4);
    EXPECT_FALSE(bare.profile.appearance);
    EXPECT_FALSE(bare.changed);
    EXPECT_FALSE(bare.machineRevision);

    const AccountProfileResponse full = decodeProfileAnswer(
        R"({"ok":true,"profile":{"account":"a","displayName":"A","appearance":"dark","avatarDataURL":"x","sendWhileWorking":"queue","helperMessages":"hidden","revision":7},"changed":"machines","machineRevision":9})");
    EXPECT_EQ(full.changed, "machines");
    EXPECT_EQ(full.machineRevision, 9);
    EXPECT_EQ(full.profile.appearance, "dark");
    EXPECT_EQ(full.profile.helperMessages, "hidden");
    // The profile writes back what it read, absent fields left out.
    EXPECT_EQ(AccountProfile::fromJson(full.profile.toJson()), full.profile);
    // appearance came in as null, yet its key is gone on writing, so null and missing become the
    // same after one round trip.
    EXPECT_FALSE(bare.profile.toJson().contains("appearance"));

    AccountProfile other = full.profile;
    other.revision = 8;
    EXPECT_NE(other, full.profile); // revision alone makes a difference
}

} // namespace
