/*
 * Turns a block of samples into a meter level and lets through at most one level per interval.
 * Both `observe` overloads test the interval before computing, so blocks in between cost no pass
 * over the samples; `due` then records the time.
 */
#include "TolvaneKit/stores/dictation/MicInputLevelReporter.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

template <class Sample> double rmsLevel(std::span<const Sample> samples, double scale)
{
    if (samples.empty()) return 0;
    double sum = 0;
    for (const Sample s : samples) {
        // Scaling brings 16-bit samples to -1 ... 1: a block of constant 3277 has a root mean
        // square of about 0.1 and gives 0.5 after the gain; from 0.2 upward the level is 1.
        const double v = double(s) / scale;
        sum += v * v;
    }
    const double level = std::sqrt(sum / double(samples.size())) * MicInputLevelReporter::gain;
    return std::clamp(level, 0.0, 1.0);
}

} // namespace

double MicInputLevelReporter::level(std::span<const float> samples)
{
    return rmsLevel(samples, 1.0);
}

double MicInputLevelReporter::level(std::span<const qint16> samples)
{
    return rmsLevel(samples, 32768.0);
}

std::optional<double> MicInputLevelReporter::due(double level, qint64 nowNs)
{
    if (m_lastNs && nowNs - *m_lastNs < intervalNs) return std::nullopt;
    m_lastNs = nowNs;
    return level;
}

std::optional<double> MicInputLevelReporter::observe(std::span<const float> samples, qint64 nowNs)
{
    if (m_lastNs && nowNs - *m_lastNs < intervalNs) return std::nullopt;
    return due(level(samples), nowNs);
}

std::optional<double> MicInputLevelReporter::observe(std::span<const qint16> samples, qint64 nowNs)
{
    if (m_lastNs && nowNs - *m_lastNs < intervalNs) return std::nullopt;
    return due(level(samples), nowNs);
}

} // namespace tolvane
