// Dictation's merge as the composer sees it: one recognizer result merged
// into a 200 KB draft with the caret in the middle (transcript, the owner's
// 200 words, spoken punctuation for a final result, the composer text and
// its caret), against a plain QString::replace of the same range in the same
// run (goal: at most 1 ms, within 2x); and the 200 words applied to a
// 500-word partial (goal: at most 0.5 ms).
#include "TolvaneKit/models/dictation/DictationTranscript.h"
#include "TolvaneKit/models/dictation/DictationWords.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QStringList>

namespace {

using namespace tolvane;

QList<DictationWord> dictationBenchWords()
{
    QList<DictationWord> words;
    for (int i = 0; i < 199; ++i) words.append({QStringLiteral("term%1").arg(i), QStringLiteral("Term-%1").arg(i)});
    words.append({QStringLiteral("jason"), QStringLiteral("JSON")});
    return words;
}

QString dictationBenchDraft()
{
    QString draft;
    const QString line = QStringLiteral("The release notes mention the parser, the cache and the upload path.\n");
    while (draft.size() < 200 * 1024) draft += line;
    return draft;
}

struct DictationBenchCase {
    QString draft = dictationBenchDraft();
    qsizetype caret = draft.size() / 2;
    QList<DictationWord> words = dictationBenchWords();
    /// The transcript with a live partial already shown.
    DictationTranscript live;
    QString shownPartial;
    DictationBenchCase()
    {
        live = DictationTranscript(draft, caret, std::nullopt, words);
        live.receive(QStringLiteral("so we need the jason"), false, DictationTranscript::Span{0.2, 1.4});
        shownPartial = live.partial();
        live.emitText();
    }
};

DictationBenchCase& dictationBenchCase()
{
    static DictationBenchCase c;
    return c;
}

const QString kDictationBenchLive = QStringLiteral("so we need the jason file and term12 before lunch");
const QString kDictationBenchFinal =
    QStringLiteral("so we need the jason file comma and term12 before lunch period");

void mergeOne(benchmark::State& st, const QString& result, bool isFinal)
{
    DictationBenchCase& c = dictationBenchCase();
    qsizetype chars = 0;
    qsizetype dictated = 0;
    for (auto _ : st) {
        DictationTranscript t = c.live;
        t.receive(result, isFinal, DictationTranscript::Span{0.2, 2.6});
        const QString text = t.emitText();
        const qsizetype caret = t.caret();
        benchmark::DoNotOptimize(text.constData());
        benchmark::DoNotOptimize(caret);
        chars = text.size();
        dictated = caret - c.caret;
    }
    st.counters["draft_kb"] = double(chars) / 1024.0;
    st.counters["dictated_units"] = double(dictated);
}

void BM_DictationMergePartial(benchmark::State& st)
{
    mergeOne(st, kDictationBenchLive, false);
}
BENCHMARK(BM_DictationMergePartial)->Unit(benchmark::kMicrosecond);

void BM_DictationMergeFinal(benchmark::State& st)
{
    mergeOne(st, kDictationBenchFinal, true);
}
BENCHMARK(BM_DictationMergeFinal)->Unit(benchmark::kMicrosecond);

/// The same edit done by hand: the shown partial's range replaced by the new
/// words in a copy of the composer text.
void BM_DictationBareReplace(benchmark::State& st)
{
    DictationBenchCase& c = dictationBenchCase();
    const QString shown = c.live.text();
    const qsizetype at = c.caret + 1; // behind the space before the dictated words
    qsizetype chars = 0;
    for (auto _ : st) {
        QString text = shown;
        text.replace(at, c.shownPartial.size(), kDictationBenchLive);
        benchmark::DoNotOptimize(text.constData());
        chars = text.size();
    }
    st.counters["draft_kb"] = double(chars) / 1024.0;
}
BENCHMARK(BM_DictationBareReplace)->Unit(benchmark::kMicrosecond);

TOLVANE_BENCH_RATIO(BM_DictationMergePartial, BM_DictationBareReplace);
TOLVANE_BENCH_RATIO(BM_DictationMergeFinal, BM_DictationBareReplace);

/// 200 words over a 500-word partial (the list compiled once, as while dictating).
void BM_DictationWordsApply(benchmark::State& st)
{
    const QList<DictationWord> words = dictationBenchWords();
    QStringList spoken;
    for (int i = 0; i < 500; ++i)
        spoken.append(i % 25 == 0 ? QStringLiteral("jason") : i % 40 == 0 ? QStringLiteral("term%1").arg(i % 199)
                                                                          : QStringLiteral("word"));
    const QString partial = spoken.join(QLatin1Char(' '));
    QString out;
    for (auto _ : st) {
        out = DictationWords::apply(partial, words);
        benchmark::DoNotOptimize(out.constData());
    }
    st.counters["replaced"] = double(out.count(QStringLiteral("JSON")) + out.count(QStringLiteral("Term-")));
}
BENCHMARK(BM_DictationWordsApply)->Unit(benchmark::kMicrosecond);

} // namespace
