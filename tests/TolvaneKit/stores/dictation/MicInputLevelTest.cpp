/*
 * Checks the level computed from microphone samples, in float and 16-bit form, and the limit on
 * how often a reporter hands a level out. The observe calls of the second test share one reporter
 * and pass times in nanoseconds, so their order matters.
 */
#include "TolvaneKit/stores/dictation/MicInputLevelReporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace tolvane;

namespace {

// 1024 frames at 16 kHz hold about 28.2 periods of 440 Hz, so the mean square is close to the
// ideal value but not equal to it; the 0.01 tolerance absorbs this.
std::vector<float> sine(double amplitude, int frames = 1024)
{
    std::vector<float> out(frames);
    for (int i = 0; i < frames; ++i) out[i] = float(amplitude * std::sin(2 * std::numbers::pi * 440.0 * i / 16000.0));
    return out;
}

} // namespace

TEST(MicInputLevel, SinesOfThreeAmplitudes)
{
    struct Case {
        double amplitude;
        // 0.1 / √2 × 5 = 0.3536, while 0.3 would give 1.06 and so reaches the cap.
        double expected;
    };
    // √(mean square) of a sine is amplitude / √2; × 5 and capped at 1.
    for (const Case c : {Case{0, 0}, Case{0.1, 0.3536}, Case{0.3, 1.0}}) {
        const std::vector<float> samples = sine(c.amplitude);
        EXPECT_NEAR(MicInputLevelReporter::level(samples), c.expected, 0.01) << c.amplitude;
        std::vector<qint16> pcm;
        for (float s : samples) pcm.push_back(qint16(std::lround(s * 32767)));
        EXPECT_NEAR(MicInputLevelReporter::level(pcm), c.expected, 0.01) << c.amplitude;
    }
    EXPECT_EQ(MicInputLevelReporter::level(std::span<const float>()), 0);
}

TEST(MicInputLevel, ReportsAtMostEvery33Milliseconds)
{
    MicInputLevelReporter reporter;
    const std::vector<float> loud = sine(0.3);
    EXPECT_TRUE(reporter.observe(loud, 1'000'000'000).has_value()) << "the first block reports";
    EXPECT_FALSE(reporter.observe(loud, 1'032'000'000).has_value());
    // 33 ms after the first report, though a block was refused 1 ms earlier: a refused block must
    // not restart the interval.
    EXPECT_TRUE(reporter.observe(loud, 1'033'000'000).has_value());
    EXPECT_FALSE(reporter.observe(loud, 1'050'000'000).has_value());
    reporter.reset();
    EXPECT_TRUE(reporter.observe(loud, 1'050'000'000).has_value()) << "a new recording reports at once";
}
