#pragma once
// The thin microphone level bar beside the dictation button: 4 × 26 points,
// a faint accent track with the level's bar (at least 2 points high) resting
// on its bottom, or a fixed 5-point dot when Reduce Motion is on. Invisible
// (still taking its space) while not recording. A change repaints only the
// meter's own rectangle.
//
// `follow` ties it to an engine: it samples the engine's level on the
// injected clock, only while the engine records and the meter is shown.

#include "TolvaneKit/core/Cancellation.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

namespace tolvane {

class Clock;
class DictationEngine;

class MicLevelMeter final : public QWidget {
    Q_OBJECT
public:
    static constexpr int meterWidth = 4;
    static constexpr int meterHeight = 26;
    static constexpr qint64 sampleIntervalMs = 50;

    explicit MicLevelMeter(QWidget* parent = nullptr);
    ~MicLevelMeter() override;

    /// Clamped to 0...1 (NaN reads 0).
    void setLevel(double level);
    double level() const { return m_level; }
    void setRecording(bool recording);
    bool isRecording() const { return m_recording; }
    void setReduceMotion(bool reduceMotion);
    bool reduceMotion() const { return m_reduceMotion; }
    /// Height of the level bar in points: max(26 × level, 2).
    static double barHeight(double level);
    /// Samples `engine` on `clock` (null: the system clock) while it records and the meter is shown.
    void follow(DictationEngine* engine, Clock* clock);
    /// Samples taken so far (tests count ticks).
    int sampleCount() const { return m_samples; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncTicking();

    double m_level = 0;
    bool m_recording = false;
    bool m_reduceMotion = false;
    QPointer<DictationEngine> m_engine;
    Clock* m_clock = nullptr;
    std::optional<CancellationToken> m_ticking;
    int m_samples = 0;
};

} // namespace tolvane
