// The update helper script itself (the copy the build puts beside the
// program): "--verify" accepts only the artifact with the given digest,
// bundle and team, and apply mode swaps a copied install folder, writes the
// result file and leaves the old folder beside it.
#include "TolvaneKit/models/update/DesktopReleaseSignature.h"
#include "homesim/demo/DesktopUpdateDemo.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

using namespace tolvane;

namespace {

// Found relative to the test executable, so the test depends on the build tree's layout and not on
// the working directory.
QString applyScriptInBuild()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../TolvaneMac"))
        .absoluteFilePath(QStringLiteral("apply-desktop-release.sh"));
}

// The status stays -1 when the script did not finish or was ended by a signal, a value that none
// of the expected results uses.
struct ApplyScriptRun {
    int status = -1;
    QString output;
};

// Runs the script through bash, so the file needs no execute permission, and blocks until it ends
// or 30 seconds have passed.
ApplyScriptRun applyScriptRun(const QString& script, const QStringList& rest, const QString& cacheHome)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child inherits the caller's environment except for two variables: a demo server set in
    // the shell must not reach the script, and the cache folder moves below the test's temporary
    // one, where the result file is later read.
    env.remove(QStringLiteral("TOLVANE_DEMO_SERVER"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome);
    p.setProcessEnvironment(env);
    // Error output is merged into the normal output, so a failed expectation can print everything
    // the script said.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/bin/bash"), QStringList{script} + rest);
    // This is also false when bash could not be started. The default result then reports -1, and
    // the QProcess destructor kills a script that is still running.
    if (!p.waitForFinished(30000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

class ApplyDesktopReleaseScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked first and printed with its path, because otherwise a missing script would show
        // up only as a puzzling exit status in each case.
        ASSERT_TRUE(QFileInfo::exists(applyScriptInBuild())) << applyScriptInBuild().toStdString();
        ASSERT_TRUE(dir.isValid());
        artifact = homesim::DesktopUpdateDemo::buildArtifact(dir.path() + "/built", "1.5.0+313", bundle, team);
        ASSERT_FALSE(artifact.path.isEmpty());
    }
    // The artifacts, the install copy and the cache all live below this folder, which is removed
    // with the fixture.
    QTemporaryDir dir;
    const QString bundle = QString::fromLatin1(DesktopReleaseSignature::expectedBundleId);
    const QString team = DesktopReleaseSignature::expectedTeamId();
    homesim::DesktopUpdateArtifact artifact;
};

TEST_F(ApplyDesktopReleaseScript, VerifyAcceptsOnlyTheNamedArtifact)
{
    // An artifact built like the fixture's, except for the team it is built with.
    const QString other = homesim::DesktopUpdateDemo::buildArtifact(dir.path() + "/other", "1.5.0+313", bundle, "OTHERTEAM1").path;
    struct Case {
        const char* name;
        QStringList arguments;
        int status;
    };
    // Exit status 0 means accepted, 1 means the artifact was refused, and 2 means the call itself
    // was malformed. The upper-case row fixes that the digest compares without regard to case. The
    // last two rows cover the fifth argument, which must be present and be either "--verify" or a
    // process id made of digits.
    const QList<Case> cases{
        {"the artifact", {artifact.path, artifact.sha256, bundle, team, "--verify"}, 0},
        {"upper-case digest", {artifact.path, artifact.sha256.toUpper(), bundle, team, "--verify"}, 0},
        {"another digest", {artifact.path, QString(64, 'a'), bundle, team, "--verify"}, 1},
        {"another bundle", {artifact.path, artifact.sha256, bundle + ".x", team, "--verify"}, 1},
        {"another team", {artifact.path, artifact.sha256, bundle, "OTHERTEAM1", "--verify"}, 1},
        {"a release.json of another team", {other, homesim::DesktopUpdateDemo::buildArtifact(dir.path() + "/again", "1.5.0+313", bundle, "OTHERTEAM1").sha256, bundle, team, "--verify"}, 1},
        {"no file", {dir.path() + "/missing.zip", artifact.sha256, bundle, team, "--verify"}, 1},
        {"four arguments", {artifact.path, artifact.sha256, bundle, team}, 2},
        {"a mode that is no pid", {artifact.path, artifact.sha256, bundle, team, "12;rm"}, 2},
    };
    for (const Case& c : cases) {
        const ApplyScriptRun run = applyScriptRun(applyScriptInBuild(), c.arguments, dir.path() + "/cache");
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.output.toStdString();
    }
}

TEST_F(ApplyDesktopReleaseScript, ApplySwapsACopiedInstallAndWritesTheResult)
{
    // The install is a copy of the helper in a folder of its own.
    const QString install = dir.path() + "/install";
    QDir().mkpath(install);
    // No install path is passed to the script: it replaces the folder it lies in. Running a copy
    // keeps the build folder out of the swap.
    ASSERT_TRUE(QFile::copy(applyScriptInBuild(), install + "/apply-desktop-release.sh"));
    // This file exists only in the old install, so where it turns up afterwards shows which folder
    // is the old one.
    QFile marker(install + "/old-version.txt");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // A process that has already ended.
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(gone.waitForFinished());
    // QProcess reports 0 as the id once the process has ended, which is when the fallback number
    // is used. Passing a number in place of "--verify" is what selects apply mode.
    const QString pid = QString::number(gone.processId() ? gone.processId() : 999999);
    const ApplyScriptRun run = applyScriptRun(install + "/apply-desktop-release.sh",
                                              {artifact.path, artifact.sha256, bundle, team, pid}, dir.path() + "/cache");
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    // These two files come out of the artifact, while the marker must have left with the old
    // folder, now named "install.previous".
    EXPECT_TRUE(QFileInfo::exists(install + "/release.json"));
    EXPECT_TRUE(QFileInfo::exists(install + "/tolvane-desktop"));
    EXPECT_FALSE(QFileInfo::exists(install + "/old-version.txt"));
    EXPECT_TRUE(QFileInfo::exists(install + ".previous/old-version.txt"));
    // The path starts at the cache folder handed over as XDG_CACHE_HOME, so the run leaves the
    // user's real cache alone.
    QFile result(dir.path() + "/cache/Tolvane/Tolvane/TolvaneDesktopUpdate/update-result.json");
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(result.readAll()).object().value("ok"), QJsonValue(true));

    // A digest that does not match stops before anything moves (the helper
    // now lives in the previous folder, beside which nothing is replaced).
    const ApplyScriptRun refused = applyScriptRun(install + ".previous/apply-desktop-release.sh",
                                                  {artifact.path, QString(64, 'b'), bundle, team, pid}, dir.path() + "/cache");
    // Apply mode reports a refused artifact as 3, where "--verify" reports 1. Both folders must
    // still hold what the first run left in them.
    EXPECT_EQ(refused.status, 3);
    EXPECT_TRUE(QFileInfo::exists(install + ".previous/old-version.txt"));
    EXPECT_TRUE(QFileInfo::exists(install + "/release.json"));
}

} // namespace
