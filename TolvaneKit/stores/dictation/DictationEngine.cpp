#include "TolvaneKit/stores/dictation/DictationEngine.h"

#include "TolvaneKit/core/Log.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <algorithm>
#include <cmath>

namespace tolvane {

void DictationEngine::start(Start request)
{
    if (m_starting || m_recording) return;
    const quint64 generation = ++m_generation;
    m_words = request.words;
    m_error.reset();
    m_starting = true;
    Q_EMIT stateChanged();
    begin(generation, request);
}

void DictationEngine::stop()
{
    ++m_generation; // results of the stopped start are stale
    const bool changed = m_starting || m_recording;
    m_starting = false;
    m_recording = false;
    setInputLevel(0);
    if (changed) Q_EMIT stateChanged();
}

void DictationEngine::updateWords(const QList<DictationWord>& words)
{
    if (words == m_words) return;
    m_words = words;
}

void DictationEngine::setStarting(bool starting)
{
    if (m_starting == starting) return;
    m_starting = starting;
    Q_EMIT stateChanged();
}

void DictationEngine::setRecording(bool recording)
{
    if (m_recording == recording) return;
    m_recording = recording;
    if (!recording) setInputLevel(0);
    Q_EMIT stateChanged();
}

void DictationEngine::setInputLevel(double level)
{
    const double clamped = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
    if (clamped == m_level) return;
    m_level = clamped;
    Q_EMIT inputLevelChanged(clamped);
}

void DictationEngine::setErrorMessage(std::optional<QString> error)
{
    if (error == m_error) return;
    m_error = std::move(error);
    Q_EMIT stateChanged();
}

void StandInDictationEngine::begin(quint64 generation, const Start&)
{
    QPointer<StandInDictationEngine> self(this);
    QTimer::singleShot(0, this, [self, generation] {
        if (!self || self->startGeneration() != generation || !self->isStarting()) return;
        Log::failure(QStringLiteral("dictation start failed: no speech recogniser on this computer"));
        self->setErrorMessage(unavailableMessage);
        self->setStarting(false);
    });
}

} // namespace tolvane
