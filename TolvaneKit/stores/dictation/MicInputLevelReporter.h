#pragma once
// The microphone level the meter shows, from blocks of audio samples:
// √(mean square) × 5, at most 1, reported at most every 33 ms. Not a QObject;
// the audio side calls it with each block and forwards what it returns.

#include <QtCore/QtGlobal>

#include <optional>
#include <span>

namespace tolvane {

class MicInputLevelReporter {
public:
    static constexpr qint64 intervalNs = 33'000'000;
    static constexpr double gain = 5.0;

    /// The level of samples in -1 ... 1.
    static double level(std::span<const float> samples);
    /// The level of signed 16-bit samples.
    static double level(std::span<const qint16> samples);

    /// The block's level when at least `intervalNs` passed since the last
    /// report (the first block always reports); otherwise none.
    std::optional<double> observe(std::span<const float> samples, qint64 nowNs);
    std::optional<double> observe(std::span<const qint16> samples, qint64 nowNs);
    /// Forgets the last report (a new recording reports its first block).
    void reset() { m_lastNs.reset(); }

private:
    std::optional<double> due(double level, qint64 nowNs);
    std::optional<qint64> m_lastNs;
};

} // namespace tolvane
