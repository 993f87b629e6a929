// Composer drafts with a 500-entry outbox: the main-thread cost of one
// keystroke's change rule against assigning the QString alone, and
// beginSend's synchronous write against a bare QSaveFile write of the same
// bytes.
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <memory>

using namespace tolvane;

namespace {

const SessionConversationTarget kTarget{"server", "codex", "bench"};

// Member order matters: the settings and the store take their paths from the directory, and the
// preferences point at the settings. Destruction runs in reverse, so the directory goes last.
struct Fixture {
    QTemporaryDir dir;
    QSettings settings{dir.path() + "/prefs.ini", QSettings::IniFormat};
    Preferences prefs{&settings};
    SessionDraftDiskStore store{dir.path() + "/SessionDrafts"};
    std::unique_ptr<SessionDraftWorkspace> workspace;

    Fixture()
    {
        // 500 outbox entries, as a long-running session might keep.
        SessionDraftSavedRecord record{"", QUuid::createUuid(), {}, false};
        for (int i = 0; i < 500; ++i) {
            SessionDraftSubmission s;
            s.requestID = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
            s.target = kTarget;
            s.revision = record.revision;
            s.text = QStringLiteral("Message %1: please run the test suite again and report what failed.").arg(i);
            s.sentText = s.text;
            // Indexes 0, 10, 20 and so on fail: 50 failed entries and 450 still sending.
            s.state = i % 10 == 0 ? QStringLiteral("failed") : QStringLiteral("sending");
            s.createdAt = QDateTime::currentDateTimeUtc().addSecs(i);
            record.attempts.append(s);
        }
        // The record has to be on disk before the workspace is made, since the workspace is given
        // only the target, the preferences and the store, and no entries.
        store.saveInline(SessionDraftDiskEnvelope{"", record.encode(), false}, kTarget.workspaceKey(), false,
                         std::nullopt, {});
        workspace = std::make_unique<SessionDraftWorkspace>(kTarget, &prefs, &store);
    }
    ~Fixture()
    {
        // The workspace goes first so that it can start no more writes, then the writes under way
        // are waited for and the store is flushed. All of it must happen before the members go,
        // because QTemporaryDir deletes its folder.
        workspace.reset();
        SessionDraftWorkspace::waitForBackgroundWrites();
        store.flushWrites();
    }
};

const QString kTyped = QStringLiteral("Let me check the build on the second machine before we merge this chang");
const QString kTypedMore = kTyped + QLatin1Char('e');

void BM_KeystrokeChangeRule(benchmark::State& state)
{
    Fixture f;
    bool flip = false;
    for (auto _ : state) {
        // The two texts differ by one letter and alternate, so every call brings a real change, as
        // a keystroke does.
        f.workspace->setText(flip ? kTyped : kTypedMore);
        flip = !flip;
    }
    benchmark::DoNotOptimize(f.workspace->revision());
    // Runs after the loop, so the put-off write is not part of the keystroke's time.
    f.workspace->flushPendingWrites();
}
BENCHMARK(BM_KeystrokeChangeRule);

void BM_AssignQString(benchmark::State& state)
{
    QString text;
    bool flip = false;
    for (auto _ : state) {
        // Assigning a QString shares its data and copies no characters, so this is the least a
        // text change can cost.
        text = flip ? kTyped : kTypedMore;
        flip = !flip;
        benchmark::DoNotOptimize(text);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AssignQString);
TOLVANE_BENCH_RATIO(BM_KeystrokeChangeRule, BM_AssignQString);

void BM_BeginSendSyncWrite(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        // Text and submission are made anew off the clock for each pass, which leaves beginSend()
        // alone in the measured time.
        f.workspace->setText(QStringLiteral("Ship the release notes once the tests pass."));
        const SessionDraftSubmission submission = f.workspace->submission({});
        state.ResumeTiming();
        f.workspace->beginSend(submission, {}, submission.text, std::nullopt);
    }
}
BENCHMARK(BM_BeginSendSyncWrite)->Unit(benchmark::kMicrosecond);

void BM_BareQSaveFileWrite(benchmark::State& state)
{
    Fixture f;
    f.workspace->setText(QStringLiteral("Ship the release notes once the tests pass."));
    const SessionDraftSubmission submission = f.workspace->submission({});
    // One real send leaves the store's own file behind; its bytes are read back so that the bare
    // write has the same size and content.
    f.workspace->beginSend(submission, {}, submission.text, std::nullopt);
    QFile current(f.store.filePath(kTarget.workspaceKey()));
    current.open(QIODevice::ReadOnly);
    const QByteArray bytes = current.readAll();
    const QString path = f.dir.path() + "/bare.json";
    for (auto _ : state) {
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        // QSaveFile writes to a temporary file and puts it in place only on commit(), so the
        // commit belongs to the measured write.
        benchmark::DoNotOptimize(file.commit());
    }
}
BENCHMARK(BM_BareQSaveFileWrite)->Unit(benchmark::kMicrosecond);
TOLVANE_BENCH_RATIO(BM_BeginSendSyncWrite, BM_BareQSaveFileWrite);

} // namespace
