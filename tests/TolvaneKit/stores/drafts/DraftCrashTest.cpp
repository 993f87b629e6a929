/*
 * Starts a driver process up to ten times on one shared folder, kills it shortly after it reports
 * ready, and lets an eleventh run quit by itself. After a run, parse turns the driver's output
 * into the texts the composer may hold and the request ids it sent, and a workspace reloaded from
 * the folder is checked against both. The folder carries over between runs, so ids sent in earlier
 * runs must still be in the outbox.
 */
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

using namespace tolvane;

namespace {

const SessionConversationTarget kTarget{"server", "codex", "crash"};

struct RunLog {
    QStringList allowedTexts; // what the composer may hold after a reload
    QStringList sent;
    // Set by a QUIT line. When present, the reloaded text must equal it, and allowedTexts is not
    // consulted.
    std::optional<QString> quitText;
    bool ready = false;
};

// Replays the driver's lines in order. T and B add a candidate text, while READY, SYNC and SENT
// replace the list, because older texts are no longer acceptable after them. For example "SYNC a",
// "T ab", "B" leaves a, ab and the empty text; a following "SENT id" leaves just the empty text.
RunLog parse(const QByteArray& output)
{
    RunLog log;
    for (const QByteArray& raw : output.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const QString word = line.section(' ', 0, 0);
        // Takes everything after the first space, so a text that contains spaces stays whole: "T a
        // b" gives "a b".
        const QString rest = line.section(' ', 1);
        if (word == "READY") {
            log.ready = true;
            log.allowedTexts = {rest};
        } else if (word == "T") {
            log.allowedTexts.append(rest);
        } else if (word == "SYNC") {
            log.allowedTexts = {rest};
        } else if (word == "B") {
            log.allowedTexts.append(QString()); // the send may have emptied the composer
        } else if (word == "SENT") {
            log.sent.append(rest);
            log.allowedTexts = {QString()};
        } else if (word == "QUIT") {
            log.quitText = rest;
        }
    }
    return log;
}

} // namespace

TEST(DraftCrash, KilledAtRandomPointsLosesNothingThatWasSaved)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    // The fixed seed repeats the same driver arguments and kill delays on each execution, though
    // not the exact point the driver has reached when it is killed.
    QRandomGenerator random(20'261'217);
    QStringList everySent;
    QElapsedTimer budget;
    budget.start();
    constexpr int kRuns = 10;
    int runs = 0;

    // The time budget is checked between runs, so a slow machine can end the loop early and skip
    // the clean quit.
    for (int run = 0; run <= kRuns && budget.elapsed() < 15'000; ++run) {
        const bool quitting = run == kRuns; // the last run quits cleanly instead
        SCOPED_TRACE(QString("run %1").arg(run).toStdString());
        QProcess tool;
        QStringList args{folder, QString::number(random.generate())};
        if (quitting) args << QStringLiteral("40");
        tool.start(QStringLiteral(TOLVANE_DRAFT_CRASH_DRIVER), args);
        ASSERT_TRUE(tool.waitForStarted(5000));
        // Kill points count from the moment the workspace has loaded.
        QByteArray output;
        while (!output.contains("READY") && tool.waitForReadyRead(10'000)) output += tool.readAllStandardOutput();
        ASSERT_TRUE(output.contains("READY")) << tool.readAllStandardError().constData();
        if (quitting) {
            ASSERT_TRUE(tool.waitForFinished(10'000));
            EXPECT_EQ(tool.exitCode(), 0);
        } else {
            // Running into this timeout is the normal case, so the result is ignored. The delay is
            // 150 to 699 ms, as the upper bound is exclusive.
            tool.waitForFinished(int(random.bounded(150, 700)));
            tool.kill(); // SIGKILL
            tool.waitForFinished(5000);
        }
        ++runs;
        // Added to what was read while waiting for READY: parse needs the output from its start,
        // since later lines extend or replace earlier texts.
        output += tool.readAllStandardOutput();
        const RunLog log = parse(output);
        ASSERT_TRUE(log.ready) << tool.readAllStandardError().constData();
        everySent.append(log.sent);

        // The draft file is whole: an envelope with a readable record.
        SessionDraftDiskStore store(folder + "/SessionDrafts");
        QFile file(store.filePath(kTarget.workspaceKey()));
        // If the file cannot be opened, the decoding checks are skipped; the reload further down
        // still has to match the log.
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            SessionDraftDiskEnvelope envelope;
            ASSERT_NO_THROW(envelope = SessionDraftDiskEnvelope::decode(bytes)) << bytes.left(200).constData();
            ASSERT_TRUE(envelope.reconciledData);
            EXPECT_NO_THROW(SessionDraftSavedRecord::decode(*envelope.reconciledData));
        }
        EXPECT_TRUE(QDir(folder + "/SessionDrafts").entryList({"*.recovery.*"}, QDir::Files).isEmpty());
        // A kill inside a commit leaves its temporary copy; the store on the folder removes it first.
        store.flushWrites();
        // The pattern needs something after ".json.", so the draft file itself does not match.
        EXPECT_EQ(QDir(folder + "/SessionDrafts").entryList({"*.json.*"}, QDir::Files), QStringList());

        QSettings settings(folder + "/prefs.ini", QSettings::IniFormat);
        Preferences prefs(&settings);
        SessionDraftWorkspace reloaded(kTarget, &prefs, &store);
        EXPECT_FALSE(reloaded.error()) << reloaded.error()->toStdString();
        QStringList outbox;
        for (const SessionDraftSubmission& s : reloaded.outbox()) outbox.append(s.requestID);
        for (const QString& id : std::as_const(everySent)) EXPECT_TRUE(outbox.contains(id)) << id.toStdString();
        if (log.quitText) {
            EXPECT_EQ(reloaded.text(), *log.quitText);
        } else {
            EXPECT_TRUE(log.allowedTexts.contains(reloaded.text()))
                << "reloaded \"" << reloaded.text().toStdString() << "\"; newest allowed \""
                << log.allowedTexts.last().toStdString() << "\"";
        }
    }
    // Together with the next check this keeps the test from passing on too few runs, or on runs in
    // which nothing was sent.
    EXPECT_GE(runs, 4);
    EXPECT_FALSE(everySent.isEmpty());
}
