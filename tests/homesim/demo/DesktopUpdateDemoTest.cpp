/*
 * Drives the demo fleet's desktop release routes over HTTP and checks the answers with the kit's
 * own release model, signature check and digest. The fixture points the kit's newApp origin at the
 * demo server; a test then picks an offer with a POST, reads the release back with a GET and
 * fetches the archive from the URL inside it. The chosen offer is server state that lasts between
 * requests, so the order of choices within a test matters. The last test covers the error inbox
 * routes with the same signed-in client.
 */
#include "TolvaneKit/models/update/DesktopArtifactDigest.h"
#include "TolvaneKit/models/update/DesktopRelease.h"
#include "TolvaneKit/models/update/DesktopReleaseSignature.h"
#include "TolvaneKit/networking/EndpointContract.h"
#include "tests/support/DemoFleetTest.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

using namespace tolvane;

namespace {

class DesktopUpdateDemoTest : public test::DemoFleetTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since baseUrl() is read for the origin below; TearDown
        // undoes the two in reverse order.
        DemoFleetTest::SetUp();
        EndpointContract::Origins origins = EndpointContract::builtInOrigins();
        origins.newApp = baseUrl();
        ASSERT_TRUE(EndpointContract::setOrigins(origins));
    }
    void TearDown() override
    {
        // The origins are set through static calls and outlive the fixture, so without this reset
        // a later test in the same process would still use this server's address.
        EndpointContract::resetOrigins();
        DemoFleetTest::TearDown();
    }
    DesktopRelease release()
    {
        // A method that returns a value cannot use ASSERT, so a wrong status is recorded and the
        // body is parsed all the same.
        const Reply r = signedIn("GET", "/api/home/desktop-release?platform=mac");
        EXPECT_EQ(r.status, 200);
        return DesktopRelease::fromBytes(r.body);
    }
    void choose(const QString& offer, const QString& artifact = QStringLiteral("ok"))
    {
        // A failed ASSERT leaves only this helper; the calling test goes on with whatever offer
        // was set before.
        ASSERT_EQ(signedIn("POST", "/api/homesim/desktop-release/offer", QJsonObject{{"offer", offer}, {"artifact", artifact}}).status,
                  200);
    }
    Reply artifactOf(const DesktopRelease& r)
    {
        // The URL is optional and read without a check, so pass only a release that carries an
        // artifact.
        const QUrl url(*r.artifactUrl);
        // Only path and query are kept because signedIn takes a route, as in the other calls; the
        // query stays percent-encoded.
        return signedIn("GET", url.path() + "?" + url.query(QUrl::FullyEncoded));
    }
};

TEST_F(DesktopUpdateDemoTest, TheNextReleaseIsSignedAndItsArtifactMatchesIt)
{
    const DesktopRelease next = release();
    EXPECT_EQ(next.version, QString("1.5.0+313"));
    // On failure the message shows the first shape test that failed, or 0 when there is none.
    EXPECT_TRUE(DesktopReleaseSignature::isTrusted(next)) << DesktopReleaseSignature::firstFailedShapeTest(next).value_or(0);
    const Reply zip = artifactOf(next);
    ASSERT_EQ(zip.status, 200);
    EXPECT_EQ(zip.body.size(), *next.size);
    EXPECT_EQ(DesktopArtifactDigest::sha256OfBytes(zip.body), *next.sha256);
    EXPECT_TRUE(zip.body.startsWith("PK")) << "a zip archive";

    // Without the cookie the artifact is refused.
    const QUrl url(*next.artifactUrl);
    EXPECT_EQ(request(network(), url).status, 401);
}

TEST_F(DesktopUpdateDemoTest, TheOfferAndArtifactChoices)
{
    choose("current");
    // Build 312 is one below the 313 in version 1.5.0+313, which the "next" offer carries.
    EXPECT_EQ(release().buildNumber(), 312);
    choose("tampered");
    const DesktopRelease tampered = release();
    // The tampered manifest keeps a trusted shape, so its refusal must come from what isTrusted
    // checks beyond the shape.
    EXPECT_TRUE(DesktopReleaseSignature::hasTrustedManifestShape(tampered));
    EXPECT_FALSE(DesktopReleaseSignature::isTrusted(tampered));
    choose("unpublished");
    const DesktopRelease none = release();
    EXPECT_FALSE(none.published);
    EXPECT_EQ(none.message, QString("No desktop release is published yet."));

    choose("next");
    // Read once and reused below: the artifact choices change how the same URL answers.
    const DesktopRelease next = release();
    const std::pair<const char*, int> answers[] = {{"401", 401}, {"404", 404}};
    for (const auto& [artifact, status] : answers) {
        choose("next", artifact);
        EXPECT_EQ(artifactOf(next).status, status) << artifact;
    }
    choose("next", "short");
    const Reply shortBody = artifactOf(next);
    EXPECT_EQ(shortBody.status, 200);
    // The short body still comes with status 200, so only its size, one byte under the manifest's,
    // gives it away.
    EXPECT_EQ(shortBody.body.size(), *next.size - 1);
    // Unknown choices are refused and change nothing.
    EXPECT_EQ(signedIn("POST", "/api/homesim/desktop-release/offer", QJsonObject{{"offer", "beta"}}).status, 400);
    EXPECT_EQ(release().version, QString("1.5.0+313"));
}

TEST_F(DesktopUpdateDemoTest, TheErrorInboxRoutes)
{
    const Reply summary = signedIn("GET", "/api/home/errors/summary");
    ASSERT_EQ(summary.status, 200);
    const QJsonObject s = QJsonDocument::fromJson(summary.body).object();
    // The comparison is strict: a missing key is Undefined and a string "true" has another type,
    // so neither would pass.
    EXPECT_EQ(s.value("ok"), QJsonValue(true));
    EXPECT_EQ(s.value("apps").toArray().size(), 3);
    const Reply web = signedIn("GET", "/api/home/errors/groups?app=web&status=new,open,muted,resolved");
    ASSERT_EQ(web.status, 200);
    const QJsonObject g = QJsonDocument::fromJson(web.body).object();
    EXPECT_EQ(g.value("app"), QJsonValue("web"));
    EXPECT_EQ(g.value("groups").toArray().size(), 3);
    const Reply unknown = signedIn("GET", "/api/home/errors/groups?app=nope&status=new");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(QJsonDocument::fromJson(unknown.body).object().value("ok"), QJsonValue(false));
}

} // namespace
