#include "TolvaneKit/platform/linux/PocketsphinxDictationDriver.h"

#include "TolvaneKit/platform/linux/PocketsphinxDictationWorker.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QFuture>
#include <QtCore/QPromise>

#include <qcoro/qcorofuture.h>

namespace tolvane {

PocketsphinxDictationDriver::PocketsphinxDictationDriver(Options options, QObject* parent)
    : DictationDriver(parent)
    , m_options(std::move(options))
{
    qRegisterMetaType<tolvane::DictationRecognition>();
    if (m_options.modelDir.isEmpty()) m_options.modelDir = installedModelDir();
    m_worker = new PocketsphinxDictationWorker(m_options.modelDir, m_options.recordingPath);
    m_worker->moveToThread(&m_thread);
    // Queued: the worker's thread emits, the main thread hears.
    connect(m_worker, &PocketsphinxDictationWorker::recognized, this, &DictationDriver::recognized, Qt::QueuedConnection);
    connect(m_worker, &PocketsphinxDictationWorker::levelMeasured, this, &DictationDriver::levelMeasured,
            Qt::QueuedConnection);
    m_thread.setObjectName(QStringLiteral("dictation audio"));
    m_thread.start();
}

PocketsphinxDictationDriver::~PocketsphinxDictationDriver()
{
    PocketsphinxDictationWorker* worker = m_worker;
    // The worker frees the audio source and the decoder on its own thread.
    QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString PocketsphinxDictationDriver::installedModelDir()
{
#ifdef TOLVANE_POCKETSPHINX_MODELDIR
    return QStringLiteral(TOLVANE_POCKETSPHINX_MODELDIR);
#else
    return QStringLiteral("/usr/share/pocketsphinx/model");
#endif
}

bool PocketsphinxDictationDriver::hasModel(const QString& modelDir)
{
    const QDir model(modelDir);
    return QFileInfo(model.filePath(QStringLiteral("en-us/en-us"))).isDir()
           && QFileInfo::exists(model.filePath(QStringLiteral("en-us/en-us.lm.bin")))
           && QFileInfo::exists(model.filePath(QStringLiteral("en-us/cmudict-en-us.dict")));
}

DictationDriverFactory PocketsphinxDictationDriver::factory()
{
    return [] { return std::unique_ptr<DictationDriver>(std::make_unique<PocketsphinxDictationDriver>()); };
}

QCoro::Task<bool> PocketsphinxDictationDriver::requestSpeechAuthorization()
{
    // Linux has no speech permission. The step waits instead for the worker
    // to load the model, so the main thread never blocks on it (the button
    // shows "Starting dictation" meanwhile); a model that fails to load is
    // reported when the audio starts.
    auto loaded = std::make_shared<QPromise<bool>>();
    QFuture<bool> ready = loaded->future();
    loaded->start();
    PocketsphinxDictationWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker, loaded] {
            loaded->addResult(worker->preload());
            loaded->finish();
        },
        Qt::QueuedConnection);
    co_await std::move(ready);
    co_return true;
}

QCoro::Task<bool> PocketsphinxDictationDriver::requestMicrophoneAuthorization()
{
    co_return true; // nor a microphone permission
}

bool PocketsphinxDictationDriver::recognizerAvailable() const
{
    return hasModel(m_options.modelDir);
}

DictationDriver::AudioStart PocketsphinxDictationDriver::startAudio(quint64 generation)
{
    PocketsphinxDictationWorker* worker = m_worker;
    AudioStart started;
    QMetaObject::invokeMethod(worker, [worker, generation, &started] { started = worker->open(generation); },
                              Qt::BlockingQueuedConnection);
    m_open = started.status == AudioStatus::started;
    return started;
}

void PocketsphinxDictationDriver::startTask(quint64 generation, quint64 epoch, const QStringList&)
{
    // The decoder has no phrase hints: the contextual strings go unused.
    PocketsphinxDictationWorker* worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, generation, epoch] { worker->startTask(generation, epoch); },
                              Qt::QueuedConnection);
}

void PocketsphinxDictationDriver::stopAudio()
{
    if (!m_open) return;
    m_open = false;
    PocketsphinxDictationWorker* worker = m_worker;
    // Blocking: the microphone is closed when this returns.
    QMetaObject::invokeMethod(worker, [worker] { worker->close(); }, Qt::BlockingQueuedConnection);
}

} // namespace tolvane
