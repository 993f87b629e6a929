// The chat composer on a 200 KB draft (a long list): one keystroke through
// the real composer card (commit pause on the clock, live flags, echo
// guard, height rule, spell check) against a bare QPlainTextEdit holding the
// same text (target at most 1.5×); and a Return that continues the list
// against a plain keystroke in the same composer (target at most 2×). Also,
// without a target: a keystroke followed by the commit pause, which writes
// the whole text into the draft once (against a plain keystroke).
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/composer/MacComposerController.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>

#include <memory>

using namespace tolvane;

namespace {

QString benchDraft()
{
    QString text;
    text.reserve(210'000);
    for (int i = 0; text.size() < 200'000; ++i)
        text += QStringLiteral("- item %1 check the nightly backup and its logs\n").arg(i);
    return text + QStringLiteral("- last item");
}

/// A composer card over a draft of its own (no store: nothing is sent).
struct BenchComposer {
    QTemporaryDir dir;
    QSettings settings{dir.filePath("prefs.ini"), QSettings::IniFormat};
    Preferences prefs{&settings};
    ManualClock clock;
    SessionConversationTarget target{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("bench")};
    SessionDraftWorkspace drafts{target, &prefs, nullptr, &clock};
    SessionAttachmentWorkspace attachments{target, &prefs, &clock};
    std::unique_ptr<MacComposerCard> card;

    BenchComposer()
    {
        const SessionAccessTarget access{MachineID(QStringLiteral("server")), CLIKind(QStringLiteral("claude")),
                                         QStringLiteral("bench"), QStringLiteral("Bench")};
        MacComposerServices services;
        services.clock = &clock;
        services.catalogCacheFolder = dir.filePath("Caches");
        auto* controller = new MacComposerController(access, APIClient(QUrl(QStringLiteral("http://127.0.0.1:9")), nullptr, nullptr, nullptr, false), nullptr, {},
                                                     services, &drafts, &attachments);
        controller->setSlashCatalog(CommandCatalog::Result{});
        card = std::make_unique<MacComposerCard>(controller);
        controller->setParent(card.get());
        card->setAnimated(false);
        drafts.setText(benchDraft());
        card->resize(640, 360);
        card->show();
        QTextCursor end(card->textView()->document());
        end.movePosition(QTextCursor::End);
        card->textView()->setTextCursor(end);
        QCoreApplication::processEvents();
    }
};

void BM_ComposerKeystroke(benchmark::State& state)
{
    BenchComposer composer;
    MacAttachmentTextView* view = composer.card->textView();
    for (auto _ : state) QTest::keyClick(view, Qt::Key_A);
    state.counters["draft_kb"] = double(view->document()->characterCount()) / 1000.0;
}

void BM_BarePlainTextEdit(benchmark::State& state)
{
    QPlainTextEdit edit;
    edit.setFont(BenchComposer().card->textView()->font());
    edit.setPlainText(benchDraft());
    edit.resize(616, 160);
    edit.show();
    edit.moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    for (auto _ : state) QTest::keyClick(&edit, Qt::Key_A);
}

void BM_ComposerKeystrokeThenCommit(benchmark::State& state)
{
    BenchComposer composer;
    MacAttachmentTextView* view = composer.card->textView();
    for (auto _ : state) {
        QTest::keyClick(view, Qt::Key_B);
        composer.clock.advance(MacComposerController::commitPauseMs);
    }
    if (composer.drafts.text() != view->toPlainText()) state.SkipWithError("the typing was not committed");
}

void BM_ListContinuingReturn(benchmark::State& state)
{
    BenchComposer composer;
    MacAttachmentTextView* view = composer.card->textView();
    for (auto _ : state) {
        QTest::keyClick(view, Qt::Key_Return); // "- last item" → a new "- " item
        state.PauseTiming();
        QTest::keyClick(view, Qt::Key_X); // the new item gets text, so the next Return continues again
        state.ResumeTiming();
    }
    if (!view->toPlainText().endsWith(QStringLiteral("\n- x"))) state.SkipWithError("the list was not continued");
}

} // namespace

BENCHMARK(BM_ComposerKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(400);
BENCHMARK(BM_BarePlainTextEdit)->Unit(benchmark::kMicrosecond)->Iterations(400);
BENCHMARK(BM_ListContinuingReturn)->Unit(benchmark::kMicrosecond)->Iterations(400);
BENCHMARK(BM_ComposerKeystrokeThenCommit)->Unit(benchmark::kMicrosecond)->Iterations(400);
TOLVANE_BENCH_RATIO(BM_ComposerKeystroke/iterations:400, BM_BarePlainTextEdit/iterations:400);
TOLVANE_BENCH_RATIO(BM_ListContinuingReturn/iterations:400, BM_ComposerKeystroke/iterations:400);
TOLVANE_BENCH_RATIO(BM_ComposerKeystrokeThenCommit/iterations:400, BM_ComposerKeystroke/iterations:400);
