/*
 * Checks how a desktop release manifest is decoded, tested for shape, turned into the signed bytes
 * and verified with Ed25519. Most of the cases start from one passing JSON manifest, change a
 * member and decode the result again. For a signed manifest the helper decodes it first, forms its
 * canonical payload, signs those bytes with the development key and puts the signature into the
 * JSON. The shape and trust cases run in a fixture that installs the built-in endpoint origins,
 * since the artifact URL is judged by its host. The decoding, payload and raw key cases need no
 * origins and use plain tests.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/update/DesktopRelease.h"
#include "TolvaneKit/models/update/DesktopReleaseSignature.h"
#include "TolvaneKit/networking/EndpointContract.h"
#include "homesim/demo/DesktopUpdateDemo.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <functional>

using namespace tolvane;
namespace DRS = DesktopReleaseSignature;

namespace {

// The version is percent-encoded here: %2B313 stands for +313, because a bare plus in a query may
// be read as a space. The decoded value has to agree with the manifest's version member, or shape
// test 7 fails for the cases that should pass.
const QString kReleaseArtifactUrl =
    QStringLiteral("https://app.tolvane.com/api/home/desktop-release/artifact?platform=mac&version=1.5.0%2B313");

// A manifest that passes every test, as JSON (so each case changes one member).
QJsonObject releaseManifestJson()
{
    // The signature member is there so that shape test 11 finds it; signedRelease() overwrites it
    // with a real one. The version must stay in step with the one inside kReleaseArtifactUrl.
    return QJsonObject{{"ok", true},
                       {"published", true},
                       {"platform", "mac"},
                       {"version", "1.5.0+313"},
                       {"artifactUrl", kReleaseArtifactUrl},
                       {"sha256", QString(64, QLatin1Char('a'))},
                       {"bundleId", "com.drovanix.tolvane.desktop"},
                       {"teamId", DRS::expectedTeamId()},
                       {"signing", "Tolvane Ed25519 release signature"},
                       {"size", 4096},
                       {"publishedAt", "2025-03-04T05:06:07.089Z"},
                       {"signature", ""}};
}

DesktopRelease releaseFrom(const QJsonObject& o)
{
    return DesktopRelease::fromJson(o);
}

// Signed with the development key, which debug builds trust.
DesktopRelease signedRelease(QJsonObject o = releaseManifestJson())
{
    // The payload leaves the signature out, so the manifest can be decoded unsigned, signed, and
    // then given its signature without changing the signed bytes.
    const DesktopRelease unsigned_ = releaseFrom(o);
    // canonicalPayload() is empty when a signed member is missing, and it is dereferenced
    // unchecked here, so the JSON passed in must carry all nine of them.
    o.insert("signature", homesim::DesktopUpdateDemo::signWithDevelopmentKey(*DRS::canonicalPayload(unsigned_)));
    return releaseFrom(o);
}

// Holds the origins that the artifact URL is checked against. They are shared static state, so
// they are set before a test and reset after it, and no setting leaks into the next test.
class DesktopReleaseSignatureTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so no case runs against wrong
    // origins. TearDown is still called.
    void SetUp() override { ASSERT_TRUE(EndpointContract::setOrigins(EndpointContract::builtInOrigins())); }
    void TearDown() override { EndpointContract::resetOrigins(); }
};

// Missing required members and wrong types must throw, with no conversion between text, numbers
// and booleans. An optional member may be null, and unknown keys are passed over, so a server can
// add members without breaking older clients.
TEST(DesktopReleaseDecoding, RequiredMembersAndTypesAreStrict)
{
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> change;
        bool decodes;
    };
    const Case cases[] = {
        {"as sent", [](QJsonObject&) {}, true},
        {"extra keys ignored", [](QJsonObject& o) { o.insert("channel", "beta"); }, true},
        {"optional null", [](QJsonObject& o) { o.insert("size", QJsonValue::Null); }, true},
        {"no platform", [](QJsonObject& o) { o.remove("platform"); }, false},
        {"no ok", [](QJsonObject& o) { o.remove("ok"); }, false},
        {"published as text", [](QJsonObject& o) { o.insert("published", "true"); }, false},
        {"size as text", [](QJsonObject& o) { o.insert("size", "4096"); }, false},
        {"version as number", [](QJsonObject& o) { o.insert("version", 313); }, false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so one case's change can't carry over into the next.
        QJsonObject o = releaseManifestJson();
        c.change(o);
        bool decoded = true;
        // Goes through fromBytes(), so parsing and decoding are both covered. Only JsonError
        // counts as a refusal; another exception would escape and fail the test.
        try {
            (void)DesktopRelease::fromBytes(QJsonDocument(o).toJson());
        } catch (const JsonError&) {
            decoded = false;
        }
        EXPECT_EQ(decoded, c.decodes) << c.name;
    }
    // A valid JSON array and text that is no JSON at all end in the same exception type, so a
    // caller has one error to catch for both.
    EXPECT_THROW(DesktopRelease::fromBytes("[1]"), JsonError);
    EXPECT_THROW(DesktopRelease::fromBytes("not json"), JsonError);
}

// The text after the last plus must be a whole number as it stands. "1.4.0++7" gives 7 and "1+-3"
// gives -3, while "3a" gives nothing because of its trailing letter. Twenty nines exceed the
// qint64 range and give nothing too, not a wrapped number.
TEST(DesktopReleaseDecoding, BuildNumberIsTheLastPlusPiece)
{
    const std::pair<std::optional<QString>, std::optional<qint64>> cases[] = {
        {QStringLiteral("1.4.0+212"), 212}, {QStringLiteral("1.4.0"), std::nullopt}, {QStringLiteral("1.4.0+"), std::nullopt},
        {QStringLiteral("1.4.0++7"), 7},    {std::nullopt, std::nullopt},            {QStringLiteral("1+-3"), -3},
        {QStringLiteral("1+3a"), std::nullopt}, {QStringLiteral("1+99999999999999999999"), std::nullopt},
    };
    for (const auto& [version, build] : cases) {
        DesktopRelease r;
        r.version = version;
        EXPECT_EQ(r.buildNumber(), build) << version.value_or("(none)").toStdString();
    }
}

// Shape tests are numbered from 1 and the first failure is the one reported. A change must
// therefore leave the earlier tests passing, or the case would show the wrong number.
TEST_F(DesktopReleaseSignatureTest, EachShapeTestFailsAlone)
{
    // If the unchanged manifest failed, the numbers below would prove nothing, so the test stops
    // here.
    ASSERT_EQ(DRS::firstFailedShapeTest(releaseFrom(releaseManifestJson())), std::nullopt);
    struct Case {
        int test;
        std::function<void(QJsonObject&)> change;
    };
    // Text members are compared exactly: "Mac", a lowercased team id and a trailing space are all
    // refused. Test 6 wants a full URL, and test 7 ties it to the host and version. Test 9 shows
    // that a missing version gets past test 7 and is caught on its own. The date needs both
    // milliseconds and a literal Z, so "+00:00" fails although it names the same moment.
    const Case cases[] = {
        {1, [](QJsonObject& o) { o.insert("published", false); }},
        {1, [](QJsonObject& o) { o.insert("ok", false); }},
        {2, [](QJsonObject& o) { o.insert("platform", "Mac"); }},
        {3, [](QJsonObject& o) { o.insert("bundleId", "com.drovanix.Tolvane.desktop"); }},
        {3, [](QJsonObject& o) { o.remove("bundleId"); }},
        {4, [](QJsonObject& o) { o.insert("teamId", DRS::expectedTeamId().toLower()); }},
        {5, [](QJsonObject& o) { o.insert("signing", "Tolvane Ed25519 release signature "); }},
        {6, [](QJsonObject& o) { o.remove("artifactUrl"); }},
        {6, [](QJsonObject& o) { o.insert("artifactUrl", "/api/home/desktop-release/artifact"); }},
        {7, [](QJsonObject& o) { o.insert("artifactUrl", QString(kReleaseArtifactUrl).replace("app.tolvane.com", "evil.example")); }},
        {7, [](QJsonObject& o) { o.insert("artifactUrl", QString(kReleaseArtifactUrl).replace("1.5.0%2B313", "1.5.0%2B314")); }},
        {8, [](QJsonObject& o) { o.insert("sha256", QString(63, QLatin1Char('a'))); }},
        {8, [](QJsonObject& o) { o.insert("sha256", QString(65, QLatin1Char('a'))); }},
        {8, [](QJsonObject& o) { o.insert("sha256", QString(63, QLatin1Char('a')) + "g"); }},
        {9, [](QJsonObject& o) { o.remove("version"); o.insert("artifactUrl", QString(kReleaseArtifactUrl)); }},
        {10, [](QJsonObject& o) { o.insert("size", 1023); }},
        {10, [](QJsonObject& o) { o.remove("size"); }},
        {11, [](QJsonObject& o) { o.remove("signature"); }},
        {12, [](QJsonObject& o) { o.insert("publishedAt", "2025-03-04T05:06:07Z"); }},
        {12, [](QJsonObject& o) { o.insert("publishedAt", "2025-03-04T05:06:07.089+00:00"); }},
    };
    for (const Case& c : cases) {
        QJsonObject o = releaseManifestJson();
        c.change(o);
        EXPECT_EQ(DRS::firstFailedShapeTest(releaseFrom(o)), c.test) << QJsonDocument(o).toJson().toStdString();
    }
    // The edges that pass.
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, QJsonValue>>{
             {"size", 1024}, {"sha256", QString(64, QLatin1Char('F'))}, {"signature", ""}}) {
        // These sit right beside failing cases: size 1024 passes where 1023 failed, and uppercase
        // hex digits are accepted in the digest.
        QJsonObject o = releaseManifestJson();
        o.insert(key, value);
        EXPECT_TRUE(DRS::hasTrustedManifestShape(releaseFrom(o))) << key;
    }
}

// The signature covers exact bytes, so key order, spacing and escapes are part of the contract. A
// different but equivalent JSON text would make existing signatures fail.
TEST(DesktopReleasePayload, IsTheNineSignedMembersInKeyOrder)
{
    QJsonObject o = releaseManifestJson();
    o.insert("size", 2048);
    // A quote, a backslash and a newline force the escapes. The version no longer matches the one
    // in the URL, which is fine here because forming the payload does not check the shape.
    o.insert("version", "1.5.0+\"q\"\\x\n");
    const DesktopRelease r = releaseFrom(o);
    // Keys run in alphabetical order without spaces, size is a bare number, and the slashes in the
    // URL are not escaped.
    const QByteArray expected = "{\"artifactUrl\":\"https://app.tolvane.com/api/home/desktop-release/artifact?platform=mac&"
                                "version=1.5.0%2B313\",\"bundleId\":\"com.drovanix.tolvane.desktop\",\"platform\":\"mac\","
                                "\"publishedAt\":\"2025-03-04T05:06:07.089Z\",\"sha256\":\""
        + QByteArray(64, 'a') + "\",\"signing\":\"Tolvane Ed25519 release signature\",\"size\":2048,\"teamId\":\""
        + DRS::expectedTeamId().toUtf8() + "\",\"version\":\"1.5.0+\\\"q\\\"\\\\x\\n\"}";
    EXPECT_EQ(DRS::canonicalPayload(r), expected);
    EXPECT_EQ(DRS::jsonString(QStringLiteral("\x01\t\u00e9/")), QByteArray("\"\\u0001\\t\xc3\xa9/\""));
    // The stand-in server forms the same bytes, so its signatures hold.
    EXPECT_EQ(homesim::DesktopUpdateDemo::canonicalPayload(o), expected);

    // Unsigned members change nothing; a missing signed one leaves no payload.
    QJsonObject other = o;
    other.insert("ok", false);
    other.insert("message", "x");
    other.insert("signature", "AAAA");
    EXPECT_EQ(DRS::canonicalPayload(releaseFrom(other)), expected);
    // Size is one of the nine, so without it there is no payload, rather than one with a gap that
    // could still be signed.
    other.remove("size");
    EXPECT_EQ(DRS::canonicalPayload(releaseFrom(other)), std::nullopt);
}

// Trust needs both a passing shape and a valid signature over the canonical payload; this test
// holds the shape good and breaks the signature.
TEST_F(DesktopReleaseSignatureTest, ASignedManifestVerifiesAndAnyChangeBreaksIt)
{
    const DesktopRelease good = signedRelease();
    ASSERT_TRUE(DRS::isTrusted(good));

    // Each change still gives a well-formed manifest. Uppercasing the digest or writing %2b for
    // %2B keeps the meaning but alters the bytes, so it breaks the signature: members are signed
    // as written, not in a normalised form.
    const std::function<void(DesktopRelease&)> changes[] = {
        [](DesktopRelease& r) { r.sha256 = QString(64, QLatin1Char('b')); },
        [](DesktopRelease& r) { r.size = *r.size + 1; },
        [](DesktopRelease& r) { r.publishedAt = QStringLiteral("2025-03-04T05:06:07.090Z"); },
        [](DesktopRelease& r) { r.sha256 = r.sha256->toUpper(); },
        [](DesktopRelease& r) { r.artifactUrl = QString(*r.artifactUrl).replace("%2B", "%2b"); },
    };
    for (const auto& change : changes) {
        DesktopRelease r = good;
        change(r);
        // Without this check a later refusal might come from the shape tests and say nothing about
        // the signature.
        ASSERT_TRUE(DRS::hasTrustedManifestShape(r));
        EXPECT_FALSE(DRS::isTrusted(r));
    }
    // A flipped bit, a cut signature and an unpadded one.
    QByteArray bytes = *DRS::decodeSignature(*good.signature);
    ASSERT_EQ(bytes.size(), 64);
    // The first keeps 64 bytes and flips the lowest bit of the byte at index 10; the others are 63
    // and 65 bytes long.
    for (const QByteArray& bad : {QByteArray(bytes).replace(10, 1, QByteArray(1, char(bytes.at(10) ^ 0x01))),
                                  bytes.left(63), bytes + '\0'}) {
        DesktopRelease r = good;
        r.signature = QString::fromLatin1(bad.toBase64());
        EXPECT_FALSE(DRS::isTrusted(r));
    }
    DesktopRelease unpadded = good;
    // 64 bytes make 88 base64 characters ending in two equals signs, so cutting two characters
    // removes just the padding. The data is intact, yet decoding is strict and refuses it.
    unpadded.signature = good.signature->chopped(2);
    EXPECT_EQ(DRS::decodeSignature(*unpadded.signature), std::nullopt);
    EXPECT_FALSE(DRS::isTrusted(unpadded));
    DesktopRelease empty = good;
    // Present but empty: the shape test asks for the member alone, so a passing shape must not be
    // taken for trust.
    empty.signature = QString();
    EXPECT_TRUE(DRS::hasTrustedManifestShape(empty));
    EXPECT_FALSE(DRS::isTrusted(empty));
    // Unsigned members do not matter to the signature.
    DesktopRelease message = good;
    message.message = QStringLiteral("hello");
    EXPECT_TRUE(DRS::isTrusted(message));
}

// Calls the verifier directly with raw bytes and keys, without a manifest, to show that payload,
// signature and key must all belong together.
TEST(DesktopReleaseVerify, OnlyTheRightEd25519KeyVerifies)
{
    const QByteArray payload = "payload";
    const QByteArray signature = *DRS::decodeSignature(homesim::DesktopUpdateDemo::signWithDevelopmentKey(payload));
    // value() yields an empty array when there is no second key, where indexing would go out of
    // range. The length check below then stops the test with its message.
    const QByteArray devKey = DRS::trustedKeys().value(1);
    ASSERT_EQ(devKey.size(), 32) << "debug builds trust the development key";
    EXPECT_TRUE(DRS::verifyEd25519(payload, signature, devKey));
    EXPECT_FALSE(DRS::verifyEd25519(payload + "!", signature, devKey));
    EXPECT_FALSE(DRS::verifyEd25519(payload, signature, DRS::publicKey())) << "the release key did not sign it";
    EXPECT_EQ(DRS::publicKey().size(), 32);
    // Not an Ed25519 key: wrong lengths, and the bytes of a P-256 point.
    EXPECT_FALSE(DRS::verifyEd25519(payload, signature, devKey.left(31)));
    // The 0x04 prefix marks an uncompressed point with two 32-byte coordinates, 65 bytes in total.
    // A key of that length must give false.
    EXPECT_FALSE(DRS::verifyEd25519(payload, signature, QByteArray(1, '\x04') + devKey + devKey));
}

} // namespace
