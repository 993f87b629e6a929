#pragma once
// Ratios between benchmarks of one run, printed after the run:
//   TOLVANE_BENCH_RATIO(BM_HelperDecode, BM_BareParse);
// prints "ratio BM_HelperDecode / BM_BareParse = 1.84".

#include <QtCore/QString>

namespace tolvane::bench {

int registerRatio(const char* numerator, const char* denominator);

} // namespace tolvane::bench

#define TOLVANE_BENCH_RATIO_CAT2(a, b) a##b
#define TOLVANE_BENCH_RATIO_CAT(a, b) TOLVANE_BENCH_RATIO_CAT2(a, b)
#define TOLVANE_BENCH_RATIO(num, den) \
    static const int TOLVANE_BENCH_RATIO_CAT(tolvaneRatio_, __COUNTER__) = ::tolvane::bench::registerRatio(#num, #den)
