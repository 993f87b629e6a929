// The chat composer on a 200 KB draft (a long list). One keystroke with the
// repaint it causes, through the real composer card: the clock moves on by a
// typist's interval after every key, so the commit pause restarts as it does
// in the app and the pause after every phrase commits the text into the
// draft (echo guard, height rule); finished words are spell-checked, and
// every key reaches the application's typing gate as in the app. Against
// a bare QPlainTextEdit holding the same text, typed the same keys and
// repainted the same way (target at most 1.5x). Counters: `paints_per_key`
// (paint events of the text's viewport a key; the run fails without any),
// `commits` (the draft's changes), `spell_check` (1 when a dictionary is
// installed and the field checks words). Also a Return that continues the
// list against a plain keystroke in the same composer (target at most 2x),
// and, without a target, a keystroke followed by the whole commit pause.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/drafts/SessionDraftDiskStore.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"
#include "TolvaneMac/composer/ComposerSpellHighlighter.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/composer/MacComposerController.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QPlainTextEdit>

#include <algorithm>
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
    // The application's typing gate: every key reports to it.
    WorkingAnimationGate gate{&clock};
    SessionConversationTarget target{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("bench")};
    // The app's drafts write to a folder of their own, not into the preferences.
    SessionDraftDiskStore disk{dir.filePath("SessionDrafts")};
    SessionDraftWorkspace drafts{target, &prefs, &disk, &clock};
    SessionAttachmentWorkspace attachments{target, &prefs, &clock};
    std::unique_ptr<MacComposerCard> card;

    BenchComposer()
    {
        const SessionAccessTarget access{MachineID(QStringLiteral("server")), CLIKind(QStringLiteral("claude")),
                                         QStringLiteral("bench"), QStringLiteral("Bench")};
        MacComposerServices services;
        services.clock = &clock;
        services.gate = &gate;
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

    ~BenchComposer()
    {
        // A save still running writes through the drafts folder's store:
        // it ends before the store goes with this composer.
        card.reset();
        SessionDraftWorkspace::waitForBackgroundWrites();
    }
};

/// What the typist types, over and over: words and spaces.
const QString& typedPhrase()
{
    static const QString phrase = QStringLiteral("check the nightly backup logs ");
    return phrase;
}
/// A typist's interval between two keys, and the pause after a phrase.
constexpr qint64 kKeyIntervalMs = 90;

/// Counts paint events of a widget and the pixels they cover.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) pixels += qint64(rect.width()) * rect.height();
        }
        return false;
    }
};

/// One key of the phrase, then the repaint it caused (the window's update
/// request, as the app's event loop delivers it). Returns the next index.
int typeAndRepaint(QWidget* target, int index)
{
    const QChar key = typedPhrase().at(index % typedPhrase().size());
    QTest::keyClick(target, key.toLatin1());
    QCoreApplication::processEvents();
    return index + 1;
}

void BM_ComposerKeystroke(benchmark::State& state)
{
    BenchComposer composer;
    MacAttachmentTextView* view = composer.card->textView();
    PaintCounter paints(view->viewport());
    int commits = 0;
    QObject::connect(&composer.drafts, &SessionDraftWorkspace::textChanged, [&commits] { ++commits; });
    int typed = 0;
    for (auto _ : state) {
        // The clock moves as the typist does: the commit pause starts again
        // with every key and runs out after each phrase.
        const bool phraseEnds = (typed + 1) % typedPhrase().size() == 0;
        composer.clock.advance(phraseEnds ? MacComposerController::commitPauseMs : kKeyIntervalMs);
        typed = typeAndRepaint(view, typed);
    }
    if (paints.paints == 0) state.SkipWithError("the keystrokes were not repainted");
    if (!composer.gate.isTyping()) state.SkipWithError("the keystrokes did not reach the typing gate");
    state.counters["draft_kb"] = double(view->document()->characterCount()) / 1000.0;
    state.counters["paints_per_key"] = double(paints.paints) / std::max(typed, 1);
    state.counters["px_per_key"] = double(paints.pixels) / std::max(typed, 1);
    state.counters["commits"] = commits;
    state.counters["spell_check"] = view->spellHighlighter() ? 1 : 0;
    state.counters["shadow_renders"] = composer.card->shadowRenders();
    state.counters["viewport_px"] = view->viewport()->width() * view->viewport()->height();
}

void BM_BarePlainTextEdit(benchmark::State& state)
{
    QPlainTextEdit edit;
    QSize fieldSize;
    {
        BenchComposer composer;
        edit.setFont(composer.card->textView()->font());
        fieldSize = composer.card->textView()->size();
    }
    edit.setPlainText(benchDraft());
    edit.resize(fieldSize); // as large as the composer's field
    edit.show();
    edit.moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    PaintCounter paints(edit.viewport());
    int typed = 0;
    for (auto _ : state) typed = typeAndRepaint(&edit, typed);
    if (paints.paints == 0) state.SkipWithError("the keystrokes were not repainted");
    state.counters["paints_per_key"] = double(paints.paints) / std::max(typed, 1);
    state.counters["px_per_key"] = double(paints.pixels) / std::max(typed, 1);
    state.counters["viewport_px"] = edit.viewport()->width() * edit.viewport()->height();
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
