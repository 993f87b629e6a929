// The session header's repaint budget.
//
// - A usage poll whose answer equals the shown figures repaints nothing
//   (`BM_PollUnchangedAnswer`), against an answer that changes them
//   (`BM_PollChangedAnswer`) in the same run; both feed the sheet's card
//   through the usage store on a ManualClock. Counter `repaints`: paint events
//   of the card per answer.
// - One caret or shimmer frame repaints only the moving rectangle
//   (`BM_ShimmerFrame`: the title's second line; `BM_CaretFrame`: the 28 x 22
//   caret) against a full repaint of the header (`BM_FullHeaderRepaint`);
//   counter `frame_area_percent` is the frame's share of the header's area
//   (target at most 10 %).
#include "TolvaneKit/components/TerminalCaretGlyph.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/usage/SessionUsageStore.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneKit/views/header/SessionHeaderTitleButton.h"
#include "TolvaneKit/views/header/SessionInformationCard.h"
#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimeZone>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

using namespace tolvane;

namespace {

// The first reading's identity: `benchAnswer` fills in the same server, CLI and session id, so the
// two must be changed together.
const SessionConversationTarget kBenchTarget{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("s-1")};

// Builds an answer that depends on `total` alone, so equal totals give equal answers. The
// divisions are integer ones: 100000 gives 50000 input, 25000 output and 33333 context tokens, and
// 100001 gives the same three, with only `totalTokens` differing.
SessionUsageResponse benchAnswer(qint64 total)
{
    SessionUsageResponse r;
    r.ok = true;
    r.machine = MachineID("server");
    r.cli = CLIKind("claude");
    r.id = QStringLiteral("s-1");
    r.supported = true;
    r.totalTokens = total;
    r.inputTokens = total / 2;
    r.outputTokens = total / 4;
    r.contextUsed = total / 3;
    r.contextWindow = 200000;
    r.costUsd = 1.25;
    r.costSource = QStringLiteral("estimated");
    return r;
}

// Sees only the widget it is installed on, so paint events of the card's children are not counted.
// Returning false lets each event go on to the card, which still paints.
class headerPaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

/// A card fed by a usage store whose reads answer `next` at once.
struct PollFixture {
    // Declared before the store and the card because both hold its address; members are destroyed
    // in reverse order, so the clock outlives them.
    ManualClock clock;
    SessionUsageStore store{&clock};
    SessionInformationCard card{{}, nullptr, &clock};
    headerPaintCounter counter;
    qint64 next = 100000;
    CancellationToken token;

    PollFixture()
    {
        SessionTitleInfo info;
        info.title = QStringLiteral("Bench");
        info.sessionID = QStringLiteral("s-1");
        // Copies the card's current inputs and replaces only the usage, which keeps the title set
        // below. With the card as context object, the connection ends when the card is destroyed.
        QObject::connect(&store, &SessionUsageStore::usageChanged, &card, [this] {
            SessionInformationCard::Inputs in = card.inputs();
            in.usage = store.usage();
            card.setInputs(in);
        });
        SessionInformationCard::Inputs in;
        in.info = info;
        card.setInputs(in);
        card.resize(396, 520);
        card.show();
        card.installEventFilter(&counter);
        SessionUsageStore* watched = &store;
        // The reads get the address of `next`, not its value, so a later `++f.next` shows in the
        // following answer.
        qint64* total = &next;
        OwnedTask::start(
            &card, QStringLiteral("bench usage watch"),
            [watched, total](CancellationToken t) -> QCoro::Task<void> {
                QCoro::Task<void> run = watched->run(
                    kBenchTarget, [total]() -> QCoro::Task<SessionUsageResponse> { co_return benchAnswer(*total); },
                    t);
                co_await std::move(run);
            },
            token);
        QCoreApplication::processEvents();
    }
    // The destructor body runs before any member is destroyed, so the watch is cancelled while the
    // store and `next` it points to still exist.
    ~PollFixture() { token.cancel(); }

    /// One poll answer, then the event loop's repaint.
    void answer()
    {
        // Advancing by one whole poll interval makes the next read due without real waiting; the
        // repaint it causes is delivered by the event pass after it.
        clock.advance(SessionUsageStore::kIntervalMs);
        QCoreApplication::processEvents();
    }
};

void BM_PollUnchangedAnswer(benchmark::State& state)
{
    PollFixture f;
    // One answer goes through before the snapshot, so paints from showing the card and its first
    // figures stay out of the count.
    f.answer();
    const int before = f.counter.paints;
    qint64 answers = 0;
    for (auto _ : state) {
        f.answer();
        ++answers;
    }
    // The `max` keeps the division defined when no iteration ran.
    state.counters["repaints"] = double(f.counter.paints - before) / double(std::max<qint64>(1, answers));
}
BENCHMARK(BM_PollUnchangedAnswer)->Unit(benchmark::kMicrosecond);

void BM_PollChangedAnswer(benchmark::State& state)
{
    PollFixture f;
    f.answer();
    const int before = f.counter.paints;
    qint64 answers = 0;
    for (auto _ : state) {
        // Raised before the answer, so each timed poll brings a total not yet shown: 100001, then
        // 100002.
        ++f.next;
        f.answer();
        ++answers;
    }
    state.counters["repaints"] = double(f.counter.paints - before) / double(std::max<qint64>(1, answers));
}
BENCHMARK(BM_PollChangedAnswer)->Unit(benchmark::kMicrosecond);

/// A header over a working session, with a caret beside it as the chat shows one.
struct HeaderFixture {
    ManualClock clock;
    QWidget host;
    SessionHeaderShell* shell;
    TerminalCaretGlyph* caret;
    QImage image;

    HeaderFixture()
    {
        // A fixed start time makes the animation begin at the same point in every run.
        clock.setNow(QDateTime::fromMSecsSinceEpoch(1'797'000'000'000LL, QTimeZone::utc()));
        auto* row = new QHBoxLayout(&host);
        row->setContentsMargins(0, 0, 0, 0);
        SessionHeaderShell::Content c;
        c.title = QStringLiteral("Fix the flaky build");
        c.subtitle = QStringLiteral("server \u00B7 Claude Code");
        SessionActivity working;
        working.state = SessionActivity::State::working;
        c.status = working;
        c.leftLabel = QStringLiteral("Hide sessions");
        c.hasMoreAction = true;
        c.clock = &clock;
        shell = new SessionHeaderShell(std::move(c), &host);
        row->addWidget(shell);
        caret = new TerminalCaretGlyph(0, false, true, true, QColor(QStringLiteral("#1F6FE0")), &clock, shell);
        caret->move(200, 4);
        host.resize(760, 72);
        host.show();
        // The layout must have run before the shell's size is read for the image and before
        // callers ask for the rectangles.
        QCoreApplication::processEvents();
        image = QImage(shell->size(), QImage::Format_ARGB32_Premultiplied);
    }
    // The second line's rectangle is in the button's coordinates: it is rounded outwards to whole
    // pixels, then its corner is mapped into the shell's, where `paint` needs it.
    QRect shimmerRect() const
    {
        const auto* title = shell->titleButton();
        return QRect(title->mapTo(shell, title->secondLineRect().toAlignedRect().topLeft()),
                     title->secondLineRect().toAlignedRect().size());
    }
    // `geometry()` is relative to the parent, so this is a shell rectangle only while the caret is
    // a direct child of the shell.
    QRect caretRect() const { return caret->geometry(); }
    // Renders the given part of the shell, children included, into the image, so no screen update
    // is timed. The clock then steps 33 ms, about 30 frames a second, so that successive frames
    // are drawn at different times.
    void paint(const QRegion& region)
    {
        QPainter painter(&image);
        shell->render(&painter, QPoint(), region);
        clock.advanceWallOnly(33);
    }
};

// Computed in double, and `whole` must not be empty. A 28 x 22 caret in a 760 x 72 header gives
// 616 / 54,720, about 1.1 %.
double headerAreaPercent(const QRect& part, const QWidget& whole)
{
    return 100.0 * double(part.width()) * part.height() / (double(whole.width()) * whole.height());
}

void BM_ShimmerFrame(benchmark::State& state)
{
    HeaderFixture f;
    // Looked up once before the loop, so finding the rectangle is not part of the timed frame.
    const QRect r = f.shimmerRect();
    for (auto _ : state) f.paint(QRegion(r));
    state.counters["frame_area_percent"] = headerAreaPercent(r, *f.shell);
}
BENCHMARK(BM_ShimmerFrame)->Unit(benchmark::kMicrosecond);

void BM_CaretFrame(benchmark::State& state)
{
    HeaderFixture f;
    const QRect r = f.caretRect();
    for (auto _ : state) f.paint(QRegion(r));
    state.counters["frame_area_percent"] = headerAreaPercent(r, *f.shell);
}
BENCHMARK(BM_CaretFrame)->Unit(benchmark::kMicrosecond);

void BM_FullHeaderRepaint(benchmark::State& state)
{
    HeaderFixture f;
    for (auto _ : state) f.paint(QRegion(f.shell->rect()));
    // The region is the shell's whole rectangle, so the share is 100 by definition.
    state.counters["frame_area_percent"] = 100.0;
}
BENCHMARK(BM_FullHeaderRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

TOLVANE_BENCH_RATIO(BM_PollUnchangedAnswer, BM_PollChangedAnswer);
// Both partial frames and the full one go through `HeaderFixture::paint`, so the painter's set-up
// and the clock step weigh on both sides of these ratios.
TOLVANE_BENCH_RATIO(BM_ShimmerFrame, BM_FullHeaderRepaint);
TOLVANE_BENCH_RATIO(BM_CaretFrame, BM_FullHeaderRepaint);
