// The transcript snapshot (window, activity groups, agent fold plan) over
// 10,000 and 50,000 events: its cost follows the shown rows, not the whole
// conversation. And secret redaction over a 1 MB message and adversarial
// inputs, which must stay linear (1 MB against 100 KB).
#include "TolvaneKit/models/chat/AgentFoldPlan.h"
#include "TolvaneKit/models/chat/ChatActivityGroups.h"
#include "TolvaneKit/models/chat/ChatTranscriptWindow.h"
#include "TolvaneKit/models/chat/NotDeliveredCardContext.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

using namespace tolvane;

namespace {

// Generated from the newest event backwards, so that two conversations of
// different lengths end in the same rows (the rows a window shows).
QList<SessionConversationEvent> conversation(int count)
{
    std::mt19937 rng(99);
    QList<SessionConversationEvent> out;
    out.reserve(count);
    for (int back = 0; back < count; ++back) {
        const int i = count - 1 - back;
        SessionConversationEvent e;
        e.eventID = QStringLiteral("evt-%1").arg(back);
        e.at = QString::number(1750000000 + i);
        e.source = QStringLiteral("native");
        switch (rng() % 8) {
        case 0:
            e.type = QStringLiteral("user.message");
            e.source = QStringLiteral("protocol");
            e.content = QStringLiteral("Please look at the failing test in module %1").arg(i);
            break;
        case 1:
        case 2: e.type = QStringLiteral("assistant.output"); e.content = QStringLiteral("Working on it, step %1").arg(i); break;
        case 3: e.type = QStringLiteral("assistant.thinking"); e.content = QStringLiteral("Considering options"); break;
        case 4:
            e.type = QStringLiteral("input.receipt");
            e.source = QStringLiteral("protocol");
            e.receipt = SessionConversationReceipt{};
            e.receipt.mutate().status = QStringLiteral("held");
            break;
        case 5: {
            e.type = QStringLiteral("user.message");
            e.source = QStringLiteral("protocol");
            e.origin = QStringLiteral("agent");
            e.content = QStringLiteral("[reviewer — helper, not from Vesk] status update %1").arg(i);
            break;
        }
        default: e.type = QStringLiteral("tool.activity"); e.content = QStringLiteral("$ make test -j4 # run %1").arg(i); break;
        }
        out.append(e);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

void snapshot(benchmark::State& state, const QList<SessionConversationEvent>& events)
{
    const auto isShown = [](const SessionConversationEvent& e) {
        return SessionConversationDisplay::isVisibleInConversation(e, false);
    };
    for (auto _ : state) {
        const ChatTranscriptWindow window;
        const auto latest = window.latest(events, isShown);
        const auto folded = ChatActivityGroups::fold(latest.items, false);
        const AgentFoldPlan plan(folded, HelperMessagesMode::collapsed);
        benchmark::DoNotOptimize(plan);
    }
}

void BM_Snapshot10k(benchmark::State& state)
{
    static const auto events = conversation(10000);
    snapshot(state, events);
}

void BM_Snapshot50k(benchmark::State& state)
{
    static const auto events = conversation(50000);
    snapshot(state, events);
}

QString snapshotProse(qsizetype bytes)
{
    static const QString block = QStringLiteral(
        "The build failed on the integration runner. I looked at the logs and the test harness, then retried "
        "with curl -u admin:hunter22 https://ci.example.com/job and API_TOKEN=abcd1234efgh in the env.\n"
        "Authorization: Bearer abcdefghijklmnopqrstuv was rejected; the password is swordfish, sadly.\n");
    QString out;
    out.reserve(bytes / 2 + block.size());
    while (out.size() * 2 < bytes) out += block;
    return out;
}

QString repeated(const QString& unit, qsizetype bytes)
{
    return unit.repeated(bytes / 2 / unit.size());
}

void redact(benchmark::State& state, const QString& text)
{
    for (auto _ : state) {
        QString out = NotDeliveredCardContext::redactSecrets(text);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

constexpr qsizetype kSmall = 100 * 1024;
constexpr qsizetype kLarge = 1024 * 1024;

void BM_RedactProse100KB(benchmark::State& s) { static const QString t = snapshotProse(kSmall); redact(s, t); }
void BM_RedactProse1MB(benchmark::State& s) { static const QString t = snapshotProse(kLarge); redact(s, t); }
// Past the processor caches: twice the text must cost about twice the time.
void BM_RedactProse2MB(benchmark::State& s) { static const QString t = snapshotProse(2 * kLarge); redact(s, t); }
void BM_RedactTokens100KB(benchmark::State& s) { static const QString t = repeated("eyJ-X-a_", kSmall); redact(s, t); }
void BM_RedactTokens1MB(benchmark::State& s) { static const QString t = repeated("eyJ-X-a_", kLarge); redact(s, t); }
void BM_RedactAssign100KB(benchmark::State& s) { static const QString t = repeated(" a.b_c-key=", kSmall); redact(s, t); }
void BM_RedactAssign1MB(benchmark::State& s) { static const QString t = repeated(" a.b_c-key=", kLarge); redact(s, t); }
void BM_RedactPem100KB(benchmark::State& s) { static const QString t = repeated("-----BEGIN PRIVATE KEY-----\n", kSmall); redact(s, t); }
void BM_RedactPem1MB(benchmark::State& s) { static const QString t = repeated("-----BEGIN PRIVATE KEY-----\n", kLarge); redact(s, t); }

BENCHMARK(BM_Snapshot10k)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_Snapshot50k)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
TOLVANE_BENCH_RATIO(BM_Snapshot50k, BM_Snapshot10k);

BENCHMARK(BM_RedactProse100KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedactProse1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedactProse2MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedactTokens100KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedactTokens1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedactAssign100KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedactAssign1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedactPem100KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedactPem1MB)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_RedactProse1MB, BM_RedactProse100KB);
TOLVANE_BENCH_RATIO(BM_RedactProse2MB, BM_RedactProse1MB);
TOLVANE_BENCH_RATIO(BM_RedactTokens1MB, BM_RedactTokens100KB);
TOLVANE_BENCH_RATIO(BM_RedactAssign1MB, BM_RedactAssign100KB);
TOLVANE_BENCH_RATIO(BM_RedactPem1MB, BM_RedactPem100KB);

} // namespace
