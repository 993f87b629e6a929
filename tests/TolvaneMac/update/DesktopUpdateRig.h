/*
 * Gives update tests a store wired to a local HTTP server, a temporary folder and recording
 * callbacks, so a whole check runs without a real release or installer. A test shapes the server's
 * answers with offer(), serve() and serveArtifact(), builds the store with make(), and drives it
 * with check(). What the store did is then read back from its own state, from stages and quits,
 * and from the lines the script left in calls.txt. The configured origins are process-wide, so
 * they are replaced on the way in and restored on the way out.
 */
#pragma once
// A signed-in desktop against the stand-in server's demo release, with an
// update store whose helper is a test script that records its arguments:
// each call appends one line (the arguments joined by "|") to calls.txt and
// exits with the number in verify-exit or apply-exit (0 when missing);
// apply mode first waits while apply-hold exists, then touches "applied". Time is a ManualClock.

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/update/DesktopReleaseSignature.h"
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneMac/update/DesktopUpdateStore.h"
#include "homesim/HomeServer.h"
#include "homesim/demo/DesktopUpdateDemo.h"
#include "tests/TolvaneMac/auth/FleetSignedInTest.h"
#include "tests/support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

namespace tolvane::test {

// The store's callbacks point back into this object and read its members when they are called. A
// test can therefore change running, helperMissing or auditThrows after make() and the next check
// sees the new value.
class DesktopUpdateRig : public FleetSignedInTest {
protected:
    void SetUp() override
    {
        FleetSignedInTest::SetUp();
        EndpointContract::Origins origins = EndpointContract::builtInOrigins();
        origins.newApp = baseUrl();
        ASSERT_TRUE(EndpointContract::setOrigins(origins));
        signInBehindCookie("update-cookie", [](homesim::HomeServer& server, auto signedIn) {
            homesim::installDesktopUpdateDemo(server, signedIn);
        });
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(cache());
        QFile script(helper());
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The subshell keeps the changed IFS away from the rest of the script. The store passes
        // artifact, digest, bundle id and team id first, so --verify is argument five. Verify mode
        // prints verify-said-no whatever its exit code, which lets a test look for that text in
        // the log.
        script.write("d=$(dirname \"$0\")\n"
                     "(IFS='|'; echo \"$0|$*\") >> \"$d/calls.txt\"\n"
                     "if [ \"$5\" = --verify ]; then echo verify-said-no; exit $(cat \"$d/verify-exit\" 2>/dev/null || echo 0); fi\n"
                     "while [ -e \"$d/apply-hold\" ]; do sleep 0.05; done\n"
                     "touch \"$d/applied\"\n"
                     "exit $(cat \"$d/apply-exit\" 2>/dev/null || echo 0)\n");
    }
    void TearDown() override
    {
        // The store goes first because its callbacks use members such as stages, which are
        // declared after it and would otherwise be destroyed before it.
        store.reset();
        EndpointContract::resetOrigins();
        FleetSignedInTest::TearDown();
    }

    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QString cache() const { return path(QStringLiteral("cache")); }
    QString helper() const { return path(QStringLiteral("apply-desktop-release.sh")); }
    // Replaces any earlier content. The name may include cache/, since SetUp has already created
    // that folder.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // A missing calls.txt gives an empty list, which tests read as the helper not having run.
    QStringList calls() const
    {
        QFile f(path(QStringLiteral("calls.txt")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    DesktopUpdateStore::Services services()
    {
        DesktopUpdateStore::Services s;
        s.clock = &clock;
        s.resultFile = path(QStringLiteral("update-result.json"));
        s.cacheFolder = cache();
        // An empty path is how the rig tells the store that no helper is installed.
        s.helperScript = [this] { return helperMissing ? QString() : helper(); };
        s.runningBuild = [this] { return running; };
        s.requestQuit = [this] { ++quits; };
        s.processId = 4242;
        // The stage is recorded before the throw, so stages lists it even when the audit itself
        // fails. The exception reaches whoever awaits the task.
        s.audit = [this](QString stage) -> QCoro::Task<void> {
            stages << stage;
            if (auditThrows) throw std::runtime_error("app-log unreachable");
            co_return;
        };
        return s;
    }
    DesktopUpdateStore& make()
    {
        // The new store is built before the old one is destroyed, and references from an earlier
        // make() are invalid afterwards.
        store = std::make_unique<DesktopUpdateStore>(services());
        return *store;
    }
    /// Chooses the stand-in's offer and artifact answer.
    void offer(const QString& which, const QString& artifact = QStringLiteral("ok"))
    {
        const auto reply = request(network(), url("/api/homesim/desktop-release/offer"), "POST",
                                   QJsonDocument(QJsonObject{{"offer", which}, {"artifact", artifact}}).toJson());
        ASSERT_EQ(reply.status, 200);
    }
    /// Serves `manifest` (re-signed with the development key) as the release.
    void serve(QJsonObject manifest)
    {
        // Signing again after an edit lets a test alter one field and still present a valid
        // signature, so the store gets as far as the check for that field.
        manifest.insert("signature", homesim::DesktopUpdateDemo::signWithDevelopmentKey(
                                         homesim::DesktopUpdateDemo::canonicalPayload(manifest)));
        server().routeJson("GET", "/api/home/desktop-release", manifest);
    }
    /// The demo's next release (building its artifact), as served.
    QJsonObject nextManifest(const QString& version = QStringLiteral("1.5.0+313"))
    {
        // Each version is built in its own folder. The artifact is also remembered for
        // serveArtifact(), so this must be called first; the manifest itself is not served until
        // serve() is given it.
        const homesim::DesktopUpdateArtifact artifact = homesim::DesktopUpdateDemo::buildArtifact(
            path(QStringLiteral("built-") + version), version, QString::fromLatin1(DesktopReleaseSignature::expectedBundleId),
            DesktopReleaseSignature::expectedTeamId());
        builtArtifact = artifact;
        return homesim::DesktopUpdateDemo::signedManifest(baseUrl().toString(QUrl::StripTrailingSlash), version, artifact);
    }
    /// Serves a built artifact's bytes at the artifact route (optionally cut or grown).
    void serveArtifact(int lengthChange = 0, int status = 200, int delayMs = 0)
    {
        QFile f(builtArtifact.path);
        f.open(QIODevice::ReadOnly);
        QByteArray body = f.readAll();
        // A change of -1 drops the last byte and 1 adds a single x, while the size stated in the
        // manifest stays as built.
        if (lengthChange < 0) body.chop(-lengthChange);
        if (lengthChange > 0) body.append(QByteArray(lengthChange, 'x'));
        // The bytes are captured by value, so a later nextManifest() does not alter what this
        // route sends.
        server().route("GET", "/api/home/desktop-release/artifact", [body, status, delayMs](const homesim::SimRequest&) {
            homesim::SimResponse answer = homesim::SimResponse::text(body, status, "application/zip");
            answer.delayMs = delayMs;
            return answer;
        });
    }
    // Thirty seconds covers the manifest request, the download and the helper process together.
    void check() { test::runTask(store->checkNow(), std::chrono::seconds(30)); }

    QTemporaryDir dir;
    ManualClock clock;
    std::unique_ptr<DesktopUpdateStore> store;
    QStringList stages;
    // One below the demo's next release, 313, so that release counts as newer by default.
    qint64 running = 312;
    int quits = 0;
    bool auditThrows = false;
    bool helperMissing = false;
    homesim::DesktopUpdateArtifact builtArtifact;
};

} // namespace tolvane::test
