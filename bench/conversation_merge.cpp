// Merging into a long conversation: a re-delivered batch of 500 events, a
// growing last reply and the general merge, into 10,000 and 50,000 events,
// against copying the list in the same run. Re-delivery and the tail patch
// should cost the batch, not the history (50,000 within 1.5x of 10,000).
// Also the main thread's share of a saved copy: installing a prepared
// 300-row history against preparing it off the main thread.
#include "TolvaneKit/models/conversation/ConversationMerge.h"
#include "TolvaneKit/models/conversation/SessionConversationPrewarm.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/conversation/SessionConversationOutbox.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDateTime>

namespace {

using namespace tolvane;

// Everything follows from the index: ids and times rise together, so a list built from rising
// indexes is already in time order. Every fourth event is the owner's: 8 gives a `user.message`
// from `protocol`, 9 an `assistant.output` from `native`.
SessionConversationEvent benchEvent(int i)
{
    SessionConversationEvent e;
    e.eventID = QStringLiteral("e%1").arg(i);
    // Events lie one second apart because Qt::ISODate writes no milliseconds; closer times would
    // turn into equal strings.
    e.at = QDateTime::fromSecsSinceEpoch(1'800'000'000 + i, Qt::UTC).toString(Qt::ISODate);
    const bool owner = i % 4 == 0;
    e.type = owner ? QStringLiteral("user.message") : QStringLiteral("assistant.output");
    e.source = owner ? QStringLiteral("protocol") : QStringLiteral("native");
    e.content = owner ? QStringLiteral("Question %1 about the build?").arg(i)
                      : QStringLiteral("Answer %1: the build passes; **two** warnings remain in `src/io.cpp`.").arg(i);
    return e;
}

// The metadata is built from the finished list, so it has to come after the last append.
ConversationListState benchState(int count)
{
    ConversationListState s;
    s.events.reserve(count);
    for (int i = 0; i < count; ++i) s.events.append(benchEvent(i));
    s.metadata = ConversationEventMetadata::build(s.events);
    return s;
}

// Both sizes are built on the first call, before that caller's timed loop, and any count other
// than 10,000 gets the larger one. The reference is to one state for the whole run: redeliver()
// and tailPatch() merge straight into it, so what they write is still there for the benchmarks
// after them.
ConversationListState& shared(int count)
{
    static ConversationListState ten = benchState(10'000);
    static ConversationListState fifty = benchState(50'000);
    return count == 10'000 ? ten : fifty;
}

void redeliver(benchmark::State& st, int count)
{
    ConversationListState& s = shared(count);
    // The last 500 events again, same ids and same content: for 10,000 these are e9500 to e9999.
    // mid() returns a list of its own, so the batch does not change while the merge works on the
    // state.
    const QList<SessionConversationEvent> batch = s.events.mid(count - 500);
    for (auto _ : st) {
        const ConversationMergeOutcome out = ConversationMerge::merge(s, batch, {}, false, true);
        benchmark::DoNotOptimize(out.path);
    }
}

void tailPatch(benchmark::State& st, int count)
{
    ConversationListState& s = shared(count);
    // A copy of the last event keeps its id and time, so only the content differs from what the
    // list holds. Both sizes end on an assistant reply, since 9,999 and 49,999 leave 3 when
    // divided by 4.
    SessionConversationEvent reply = s.events.last();
    const QString base = reply.content.value_or(QString());
    int n = 0;
    for (auto _ : st) {
        // The number makes the text differ on every pass; the same text twice would measure a
        // re-delivery. It is added to the base and not to the previous text, so the reply stays
        // about as long: pass 1,000 adds just four digits.
        reply.content = base + QString::number(++n);
        const ConversationMergeOutcome out = ConversationMerge::merge(s, {reply}, {}, false, true);
        benchmark::DoNotOptimize(out.wroteEvents);
    }
}

void generalMerge(benchmark::State& st, int count)
{
    // A batch of 500 that lands in the middle of the history (an older page
    // overlapping a gap): the general merge, index and time sort.
    const ConversationListState& s = shared(count);
    QList<SessionConversationEvent> batch;
    for (int i = 0; i < 500; ++i) {
        // The new events take the time and text of events already in the middle, for 10,000 those
        // from 5,000 to 5,499, but an id such as `e5000-new` that the history does not hold. They
        // can't be matched by id and belong between existing rows.
        SessionConversationEvent e = benchEvent(count / 2 + i);
        e.eventID += QStringLiteral("-new");
        batch.append(e);
    }
    for (auto _ : st) {
        st.PauseTiming();
        // Each pass needs a history without the batch, so it merges into a copy and leaves the
        // shared state as it was.
        ConversationListState copy = s;
        // Copying a QList only shares its storage until the first write. Detaching here pays for
        // the real copy off the clock; otherwise the merge's first write would pay for it and the
        // result would include a copyList().
        copy.events.detach();
        st.ResumeTiming();
        const ConversationMergeOutcome out = ConversationMerge::merge(copy, batch, {}, false, true);
        benchmark::DoNotOptimize(out.path);
        st.PauseTiming();
        // Releases the merged events while the clock is stopped, so that freeing tens of thousands
        // of them does not count as merging.
        copy = {};
        st.ResumeTiming();
    }
}

// The yardstick for the merges: one pass over the whole list. detach() forces the copy that QList
// would put off, but the strings inside stay shared, so this measures allocation and reference
// counts and not the text. Freeing the copy at the end of each pass is timed too.
void copyList(benchmark::State& st, int count)
{
    const ConversationListState& s = shared(count);
    for (auto _ : st) {
        QList<SessionConversationEvent> copy = s.events;
        copy.detach();
        benchmark::DoNotOptimize(copy.constData());
    }
}

// Each size has a function of its own, so that the ratio lines at the end can pair them by plain
// name.
void BM_Redeliver10k(benchmark::State& st) { redeliver(st, 10'000); }
void BM_Redeliver50k(benchmark::State& st) { redeliver(st, 50'000); }
void BM_TailPatch10k(benchmark::State& st) { tailPatch(st, 10'000); }
void BM_TailPatch50k(benchmark::State& st) { tailPatch(st, 50'000); }
void BM_GeneralMerge10k(benchmark::State& st) { generalMerge(st, 10'000); }
void BM_GeneralMerge50k(benchmark::State& st) { generalMerge(st, 50'000); }
void BM_CopyList10k(benchmark::State& st) { copyList(st, 10'000); }
void BM_CopyList50k(benchmark::State& st) { copyList(st, 50'000); }

QList<SessionConversationEvent> copyRows()
{
    QList<SessionConversationEvent> rows;
    for (int i = 0; i < 300; ++i) rows.append(benchEvent(i));
    return rows;
}

void BM_PrepareCopy300(benchmark::State& st)
{
    const QList<SessionConversationEvent> rows = copyRows();
    // Read once, so that every pass prepares with the same time and the clock call stays out of
    // the loop.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : st) {
        SessionConversationPreparedHistory prepared =
            SessionConversationPrewarm::buildPreparedHistory(rows, QStringLiteral("server"), 300, now);
        benchmark::DoNotOptimize(prepared.events.constData());
    }
}

// An outbox that stays empty and ignores what it is told, so that installing a history is measured
// without any pending messages.
class BenchOutbox final : public SessionConversationOutbox {
public:
    QList<SessionDraftSubmission> outbox() const override { return {}; }
    void finishOutbox(const QString&) override {}
    void markOutbox(const QString&, const QString&, bool) override {}
    void reconcile(const QList<SessionConversationReceipt>&) override {}
    void beginSend(const SessionDraftSubmission&, const QList<SessionAttachment>&, const QString&,
                   const std::optional<QString>&) override
    {
    }
    std::optional<Edited> editOutbox(const QString&) override { return std::nullopt; }
    void restoreToComposer(const QString&) override {}
    std::optional<SessionDraftSubmission> retryEntry(const QString&) override { return std::nullopt; }
    // Has to return a reference, so it uses the retained workspace under the same three strings as
    // the target in BM_InstallPrepared300.
    SessionAttachmentWorkspace& attachments() override
    {
        return *SessionAttachmentWorkspace::retained(
            {QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("bench")});
    }
};

void BM_InstallPrepared300(benchmark::State& st)
{
    // Prepared once, before the loop, from the same 300 rows as in BM_PrepareCopy300, so the two
    // results can be compared.
    const SessionConversationPreparedHistory prepared = SessionConversationPrewarm::buildPreparedHistory(
        copyRows(), QStringLiteral("server"), 0, QDateTime::currentDateTimeUtc());
    SessionConversationStore::Services services;
    services.outbox = std::make_shared<BenchOutbox>();
    const APIClient client(QUrl(QStringLiteral("http://127.0.0.1:9")), nullptr, nullptr, nullptr, false);
    const SessionConversationTarget target{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("bench")};
    for (auto _ : st) {
        st.PauseTiming();
        // A new store for each pass, because the second install into one store would meet the
        // history already there. Making and destroying it stay off the clock, which leaves
        // applyPreparedHistory() and the revision read.
        auto store = std::make_unique<SessionConversationStore>(client, target, services);
        st.ResumeTiming();
        store->applyPreparedHistory(prepared);
        benchmark::DoNotOptimize(store->contentRevision());
        st.PauseTiming();
        store.reset();
        st.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Redeliver10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redeliver50k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TailPatch10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TailPatch50k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeneralMerge10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeneralMerge50k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyList10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyList50k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrepareCopy300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstallPrepared300)->Unit(benchmark::kMicrosecond);
// The history grows fivefold between the two sizes: a merge that costs only its batch stays near 1
// here, one that walks the whole list goes towards 5.
TOLVANE_BENCH_RATIO(BM_Redeliver50k, BM_Redeliver10k);
TOLVANE_BENCH_RATIO(BM_TailPatch50k, BM_TailPatch10k);
// Against the copy of the same 50,000 events, a result well below 1 means the merge did not touch
// the whole list.
TOLVANE_BENCH_RATIO(BM_Redeliver50k, BM_CopyList50k);
TOLVANE_BENCH_RATIO(BM_TailPatch50k, BM_CopyList50k);
TOLVANE_BENCH_RATIO(BM_GeneralMerge50k, BM_CopyList50k);
TOLVANE_BENCH_RATIO(BM_GeneralMerge50k, BM_GeneralMerge10k);
TOLVANE_BENCH_RATIO(BM_InstallPrepared300, BM_PrepareCopy300);
