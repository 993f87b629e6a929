/*
 * Runs the desktop update store through its life: reading the last update's result, checking,
 * downloading, verifying and reporting. Each test sets up the server's answer or a file on disk,
 * runs a check, then compares the store's error, status and ready release with the audit stages
 * and the number of requests the server saw. Those counts matter as much as the messages, because
 * they show that a refused release stopped before the next step. Several tests run more than one
 * check on the same store, so stages and hit counts add up unless they are cleared.
 */
#include "TolvaneKit/core/Log.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "tests/TolvaneMac/update/DesktopUpdateRig.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>

using namespace tolvane;

namespace {

class DesktopUpdateStoreTest : public test::DesktopUpdateRig {};

// Building the store is enough to read and remove the result file; no check is run here.
TEST_F(DesktopUpdateStoreTest, TheResultOfThePreviousUpdateShowsOnceAndTheFileGoes)
{
    struct Case {
        const char* name;
        QByteArray content;
        std::optional<QString> error;
        QString status;
    };
    const QString idle = QStringLiteral("Updates are checked automatically.");
    const QString attention = QStringLiteral("Desktop update needs attention.");
    // Just the boolean false counts as a failure. The text "false", a missing ok and a list all
    // leave the store idle, and an error that is not a string falls back to the general sentence.
    const Case cases[] = {
        {"ok false, no text", R"({"ok":false})", QString("The previous desktop update failed."), attention},
        {"ok false, a text", R"({"ok":false,"error":"Disk full."})", QString("Disk full."), attention},
        {"ok false, text not a string", R"({"ok":false,"error":5})", QString("The previous desktop update failed."), attention},
        {"ok true", R"({"ok":true})", std::nullopt, idle},
        {"ok as text", R"({"ok":"false"})", std::nullopt, idle},
        {"empty object", "{}", std::nullopt, idle},
        {"a list", "[false]", std::nullopt, idle},
    };
    // A fresh store per case, since the file is read while the store is being built.
    for (const Case& c : cases) {
        write("update-result.json", c.content);
        DesktopUpdateStore& s = make();
        EXPECT_EQ(s.error(), c.error) << c.name;
        EXPECT_EQ(s.status(), c.status) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path("update-result.json"))) << c.name;
    }
    // A bare true or 3 is treated like broken text, unlike the list above. The error is set but
    // the status stays idle, because nothing says that the update itself failed.
    for (const QByteArray& unreadable : {QByteArray("not json"), QByteArray("true"), QByteArray("3")}) {
        write("update-result.json", unreadable);
        DesktopUpdateStore& s = make();
        ASSERT_TRUE(s.error());
        EXPECT_TRUE(s.error()->startsWith("Could not read desktop update result — ")) << s.error()->toStdString();
        EXPECT_EQ(s.status(), idle);
        EXPECT_FALSE(QFileInfo::exists(path("update-result.json")));
    }
    // No file: nothing.
    EXPECT_EQ(make().error(), std::nullopt);
}

TEST_F(DesktopUpdateStoreTest, UnpublishedAndUpToDateAnswersSetTheStatus)
{
    // The same store is used for four answers in a row, so each expectation also shows that the
    // previous answer's text was replaced.
    DesktopUpdateStore& s = make();
    offer("unpublished");
    check();
    EXPECT_EQ(s.status(), "No desktop release is published yet.");
    EXPECT_EQ(s.checkResult(), s.status());
    // Build 312 offered to build 312: up to date, nothing downloaded.
    offer("current");
    check();
    EXPECT_EQ(s.status(), "Tolvane Desktop is up to date (build 312).");
    EXPECT_EQ(s.checkResult(), "Tolvane Desktop is up to date (build 312).");
    // An equal build number ends the check at the manifest, before the artifact route is asked.
    EXPECT_EQ(server().hitCount("/api/home/desktop-release/artifact"), 0);
    // Nothing published and no message (the demo route is replaced from here).
    server().routeJson("GET", "/api/home/desktop-release", QJsonObject{{"ok", true}, {"published", false}, {"platform", "mac"}});
    check();
    EXPECT_EQ(s.status(), "Tolvane Desktop is up to date.");
    EXPECT_FALSE(s.updateReady());
    // Unpublished and up-to-date answers leave no audit entry, which is why the failed check below
    // can expect exactly one.
    EXPECT_TRUE(stages.isEmpty());
    // A wrongly shaped answer is a failed check.
    server().routeJson("GET", "/api/home/desktop-release", QJsonObject{{"ok", true}, {"published", "yes"}});
    check();
    ASSERT_TRUE(s.error());
    EXPECT_TRUE(s.error()->startsWith("Could not check for a desktop update — ")) << s.error()->toStdString();
    EXPECT_EQ(stages, QStringList{"check_failed"});
    // A failed check clears the result text, so the earlier up-to-date sentence does not stand
    // beside the error.
    EXPECT_EQ(s.checkResult(), std::nullopt);
}

TEST_F(DesktopUpdateStoreTest, ANewerSignedReleaseIsDownloadedVerifiedAndReady)
{
    DesktopUpdateStore& s = make();
    // No offer() is needed: the demo starts out offering 1.5.0+313 to running build 312.
    check();
    ASSERT_TRUE(s.updateReady()) << s.error().value_or("").toStdString();
    EXPECT_EQ(s.readyRelease()->version, QString("1.5.0+313"));
    // The file is named after the build number, the part after the plus sign, so 1.5.0+313 becomes
    // Tolvane-313.zip.
    EXPECT_EQ(s.readyArtifact(), cache() + "/Tolvane-313.zip");
    EXPECT_EQ(s.status(), "Update ready — Restart");
    EXPECT_EQ(s.checkResult(), std::nullopt);
    EXPECT_EQ(stages, QStringList{"update_ready"});
    EXPECT_FALSE(s.applying());
    EXPECT_FALSE(s.downloading());
    EXPECT_FALSE(s.checking());
    const QStringList verify = calls();
    // One line means the helper ran once, to verify. Getting an update ready must not start
    // applying it.
    ASSERT_EQ(verify.size(), 1);
    EXPECT_EQ(verify[0], QStringList({helper(), cache() + "/Tolvane-313.zip", *s.readyRelease()->sha256,
                                       "com.drovanix.tolvane.desktop", DesktopReleaseSignature::expectedTeamId(), "--verify"})
                             .join('|'));
    // The cookie went with the download, to the home server.
    EXPECT_EQ(server().requests().last().header("Cookie"), "cli_session=update-cookie");

    // 313 again, or an older build: ready, nothing downloaded.
    const int downloads = server().hitCount("/api/home/desktop-release/artifact");
    check();
    // Build 312 is now older than the ready 313, so the answer must not replace the ready release
    // or turn the status back to up to date.
    offer("current");
    check();
    EXPECT_EQ(s.status(), "Update ready — Restart");
    EXPECT_EQ(server().hitCount("/api/home/desktop-release/artifact"), downloads);
    // 314: a new preparation while 313 stays ready until 314 verified.
    serve(nextManifest("1.6.0+314"));
    // Must follow nextManifest(), which has just made the 314 build the one whose bytes are
    // served.
    serveArtifact();
    check();
    EXPECT_EQ(s.readyRelease()->version, QString("1.6.0+314"));
    EXPECT_EQ(s.readyArtifact(), cache() + "/Tolvane-314.zip");
    // The older zip is gone once 314 has taken over as the ready release.
    EXPECT_FALSE(QFileInfo::exists(cache() + "/Tolvane-313.zip"));
}

TEST_F(DesktopUpdateStoreTest, RejectedManifestsNeverDownload)
{
    DesktopUpdateStore& s = make();
    offer("tampered");
    check();
    EXPECT_EQ(s.error(), QString("The server release manifest was incomplete or unverified."));
    EXPECT_EQ(s.status(), "Desktop update needs attention.");
    // Artifact addresses that are not the home server's artifact route.
    const QJsonObject good = nextManifest();
    // The correct address is the starting point, so each entry below differs from it in one
    // respect: host, port, path or an added query item.
    const QString base = good.value("artifactUrl").toString();
    const QStringList untrusted{
        QString(base).replace("127.0.0.1", "evil.example"),
        QString(base).replace(QString(":%1").arg(baseUrl().port()), QString(":%1").arg(baseUrl().port() + 1)),
        QString(base).replace("/artifact?", "/artifacts?"),
        base + "&extra=1",
    };
    for (const QString& address : untrusted) {
        QJsonObject m = good;
        m.insert("artifactUrl", address);
        // serve() signs the edited manifest again, so the refusal comes from the address and not
        // from a broken signature.
        serve(m);
        check();
        EXPECT_EQ(s.error(), QString("The server release manifest was incomplete or unverified.")) << address.toStdString();
    }
    EXPECT_EQ(server().hitCount("/api/home/desktop-release/artifact"), 0);
    // One entry for the tampered offer and four for the addresses make five, one per check.
    EXPECT_EQ(stages, QStringList(5, "manifest_rejected"));
    EXPECT_FALSE(s.applying());
}

TEST_F(DesktopUpdateStoreTest, DownloadRefusalsAndWrongBodiesAreRejected)
{
    DesktopUpdateStore& s = make();
    struct Case {
        const char* name;
        int lengthChange;
        int status;
        QString error;
        const char* stage;
    };
    // The 404 carries the full, correct body, so its status alone is at fault. The other two
    // answer 200 and are off by one byte, which pins the length check on both sides.
    const Case cases[] = {
        {"404", 0, 404, "The desktop update download was rejected.", "download_rejected"},
        {"one byte short", -1, 200, "The desktop update download was rejected.", "download_rejected"},
        {"one byte long", 1, 200, "The desktop update download was rejected.", "download_rejected"},
    };
    // Served once for the whole loop; each round changes just the artifact route.
    serve(nextManifest());
    for (const Case& c : cases) {
        // Cleared each round so that the stage expected below belongs to this case.
        stages.clear();
        serveArtifact(c.lengthChange, c.status);
        check();
        EXPECT_EQ(s.error(), c.error) << c.name;
        EXPECT_EQ(stages, QStringList{c.stage}) << c.name;
        EXPECT_FALSE(s.updateReady()) << c.name;
        EXPECT_FALSE(s.applying()) << c.name;
        EXPECT_FALSE(s.downloading()) << c.name;
        // A refused body must not stay under the final name, where it could be taken for a
        // finished download.
        EXPECT_FALSE(QFileInfo::exists(cache() + "/Tolvane-313.zip")) << c.name;
    }
    EXPECT_TRUE(calls().isEmpty()) << "the helper never saw a wrong body";

    // A digest that is signed but not the artifact's: the app's own SHA-256
    // refuses it before the helper runs.
    stages.clear();
    QJsonObject wrongDigest = nextManifest();
    // Sixty-four hex digits have the shape of a SHA-256 digest, so the manifest is accepted and
    // the mismatch shows up after the download.
    wrongDigest.insert("sha256", QString(64, QLatin1Char('c')));
    serve(wrongDigest);
    serveArtifact();
    check();
    EXPECT_EQ(s.error(), QString("The downloaded update failed SHA or app signature verification."));
    EXPECT_EQ(stages, QStringList{"artifact_rejected"});
    EXPECT_TRUE(calls().isEmpty());

    // The helper's own refusal.
    stages.clear();
    // Brings back the right digest, so the download now reaches the helper, whose exit code is set
    // to 1 below.
    serve(nextManifest());
    serveArtifact();
    write("verify-exit", "1");
    // The capture has to start before the check, as the helper's output is logged while it runs.
    const Log::Capture log;
    check();
    EXPECT_EQ(s.error(), QString("The downloaded update failed SHA or app signature verification."));
    EXPECT_TRUE(log.contains("desktop update verification: verify-said-no"));
    EXPECT_FALSE(s.updateReady());
}

TEST_F(DesktopUpdateStoreTest, A401SignsOutOnlyForTheHomeServer)
{
    // Another trusted host answers 401: nobody is signed out, no cookie went there.
    homesim::HomeServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    EndpointContract::Origins origins = EndpointContract::builtInOrigins();
    origins.newApp = baseUrl();
    // Registering the second server as a known origin gets its address past the manifest check.
    // The download is then really tried, which the 401 case needs.
    origins.legacyApp = other.baseUrl();
    ASSERT_TRUE(EndpointContract::setOrigins(origins));
    other.route("GET", "/api/home/desktop-release/artifact", [](const homesim::SimRequest&) {
        return homesim::SimResponse::error(401, "who are you");
    });
    DesktopUpdateStore& s = make();
    QJsonObject elsewhere = nextManifest();
    // Swaps the origin and keeps the path and query, so the address still has the expected
    // artifact form.
    elsewhere.insert("artifactUrl",
                     elsewhere.value("artifactUrl").toString().replace(baseUrl().toString(QUrl::StripTrailingSlash),
                                                                       other.baseUrl().toString(QUrl::StripTrailingSlash)));
    serve(elsewhere);
    check();
    EXPECT_EQ(s.error(), QString("The desktop update download was rejected."));
    // Exactly one request arrived, so the empty cookie below is that of the download itself.
    ASSERT_EQ(other.requests().size(), 1);
    EXPECT_TRUE(other.requests().first().header("Cookie").isEmpty());
    EXPECT_TRUE(FleetAPI::isSignedIn());

    // The home server answers 401: signed out.
    offer("next", "401");
    // The release route was replaced above and would still name the other server, so a manifest
    // with the home address is served again. The artifact route is still the demo's, which is what
    // makes the 401 chosen by offer() take effect.
    serve(nextManifest());
    check();
    EXPECT_EQ(s.error(), QString("Session expired during update download."));
    EXPECT_EQ(stages.last(), "download_rejected");
    EXPECT_FALSE(FleetAPI::isSignedIn());
}

TEST_F(DesktopUpdateStoreTest, CleanUpKeepsEverythingButOlderArtifacts)
{
    for (const char* name : {"Tolvane-311.zip", "Tolvane-old.zip", "Tolvane-311.dmg", "notes.txt", "update-result.json"})
        write(QStringLiteral("cache/") + name, "x");
    // Stands for a leftover under the very name the download will use; the check must replace it
    // and still end up ready.
    write("cache/Tolvane-313.zip", "stale");
    DesktopUpdateStore& s = make();
    check();
    ASSERT_TRUE(s.updateReady());
    // The two older Tolvane zips are gone. The dmg shares the prefix but not the ending, and the
    // update-result.json here is an ordinary file in the cache folder, not the result file one
    // level up.
    QStringList left = QDir(cache()).entryList(QDir::Files);
    // Sorting makes the comparison independent of folder order; capitals come before small
    // letters, so the Tolvane names lead.
    left.sort();
    EXPECT_EQ(left, (QStringList{"Tolvane-311.dmg", "Tolvane-313.zip", "notes.txt", "update-result.json"}));
}

TEST_F(DesktopUpdateStoreTest, ScheduledChecksFollowTheSettingAndKeepAFailureBesideAReadyUpdate)
{
    DesktopUpdateStore& s = make();
    s.setAutomaticUpdates(false);
    // The fallback passed here is true, so reading false proves that the setting was really
    // stored.
    EXPECT_FALSE(Preferences().boolean(DesktopUpdateStore::automaticKey, true));
    // With the setting off, the scheduled path returns before it counts a check, while checkNow()
    // below ignores the setting.
    test::runTask(s.checkAndApplyIfEnabled());
    EXPECT_EQ(s.checkCount(), 0);
    check();
    EXPECT_EQ(s.checkCount(), 1) << "the manual check still checks";
    ASSERT_TRUE(s.updateReady());

    s.setAutomaticUpdates(true);
    offer("tampered");
    check();
    // With a ready update a rejected manifest only audits: still ready, no error.
    EXPECT_EQ(s.status(), "Update ready — Restart");
    EXPECT_EQ(s.error(), std::nullopt);
    // A failure beside a ready update stays until the owner acts.
    QFile::remove(*s.readyArtifact());
    // The ready zip has just been deleted, so the restart finds nothing to install, reports an
    // error and drops the ready release.
    test::runTask(s.restartNow());
    EXPECT_TRUE(s.error());
    EXPECT_FALSE(s.updateReady()) << "a vanished artifact clears the ready release";
    const int checks = s.checkCount();
    test::runTask(s.checkAndApplyIfEnabled());
    // The server still offers the tampered manifest, so this check cannot succeed; the count alone
    // shows that it was started.
    EXPECT_EQ(s.checkCount(), checks + 1) << "with nothing ready the scheduled check clears the error and checks";
    s.setAutomaticUpdates(false);
}

TEST_F(DesktopUpdateStoreTest, CheckNowWhilePreparingStartsNothing)
{
    DesktopUpdateStore& s = make();
    serve(nextManifest());
    // The artifact answers after a while.
    serveArtifact(0, 200, 1500);
    // The task is kept, not awaited, so the test can act while the download is still held back by
    // the 1.5 second delay.
    auto first = s.checkNow();
    // The manifest is fetched first, so the test waits for the download stage before making its
    // second call.
    ASSERT_TRUE(test::waitUntil([&] { return s.downloading(); }));
    EXPECT_TRUE(s.applying());
    test::runTask(s.checkNow());
    // The second call returns at once with the progress text as its result and does not raise the
    // count.
    EXPECT_EQ(s.checkCount(), 1);
    EXPECT_EQ(s.checkResult(), QString("Downloading verified update…"));
    // Lets the first check run to its end, which shows that the second call did not disturb it.
    test::runTask(std::move(first), std::chrono::seconds(30));
    EXPECT_TRUE(s.updateReady());
}

TEST_F(DesktopUpdateStoreTest, AThrowingAuditSinkIsNamedInTheError)
{
    auditThrows = true;
    DesktopUpdateStore& s = make();
    offer("tampered");
    check();
    // The sink's own message is added after the real reason, so the owner still sees why the
    // release was refused.
    EXPECT_EQ(s.error(), QString("The server release manifest was incomplete or unverified. Diagnostic logging failed: "
                                 "app-log unreachable"));
    // The flow goes on: a good release still prepares, its audit failure only logged.
    offer("next");
    const Log::Capture log;
    check();
    EXPECT_TRUE(s.updateReady());
    EXPECT_TRUE(log.contains("desktop update audit failed: app-log unreachable"));
}

TEST_F(DesktopUpdateStoreTest, AMissingHelperKeepsTheDownloadButIsNotReady)
{
    // The helper is looked up when it is needed, so the download has already finished by the time
    // its absence is noticed.
    helperMissing = true;
    DesktopUpdateStore& s = make();
    check();
    EXPECT_EQ(s.error(), QString("This installed Tolvane Desktop is missing its verified update helper. Reinstall once manually."));
    EXPECT_EQ(stages, QStringList{"helper_missing"});
    // The zip is kept although the release is not offered as ready, unlike the wrong bodies above,
    // which leave no file.
    EXPECT_TRUE(QFileInfo::exists(cache() + "/Tolvane-313.zip"));
    EXPECT_FALSE(s.updateReady());
}

} // namespace
