/*
 * Forwards encoding, duration and audio-track queries to function pointers supplied by a
 * separately loaded media module. Each of these calls first goes through `transcoderBackend`,
 * which loads the module under a lock, checks its version and remembers either the function table
 * or the failure text. In the other direction the module gets a host table, through which it
 * throws the kit's errors and asks for output frame sizes. Folder, load result and failure text
 * are one process-wide state, so a folder has to be set before the first successful load to
 * matter.
 */
#include "TolvaneKit/stores/attachments/VideoTranscoder.h"

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/attachments/SessionVideoCompression.h"
#include "TolvaneKit/stores/attachments/VideoTranscoderModule.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <mutex>

namespace tolvane {

namespace {

[[noreturn]] void transcoderMediaError(qint64 code, const QString& description)
{
    throw MediaError(MediaError::ffmpegDomain, code, description);
}

[[noreturn]] void transcoderExportFailed(const QString& reason)
{
    throw SessionVideoCompressionError::exportFailed(reason);
}

[[noreturn]] void transcoderCancelled()
{
    throw CancelledError();
}

// The module calls this for the output size. A positive video bitrate selects the capped rule;
// otherwise the frame is scaled into the box. For example 1440x1080 in a 1280x720 box gives s =
// min(1, 0.889, 0.667) = 0.667 and so 960x720.
QSize transcoderFrameSize(QSize natural, const VideoTranscoder::Settings& settings)
{
    if (settings.videoBitrate > 0) return SessionVideoCappedExport::fitted(natural, settings.maxLongSide);
    // The preset: the box turned to the frame's orientation, never enlarged.
    const QSize box = natural.width() >= natural.height() ? settings.box : settings.box.transposed();
    const double s = std::min({1.0, double(box.width()) / std::max(1, natural.width()),
                               double(box.height()) / std::max(1, natural.height())});
    // Rounds half the scaled side and doubles it, so both sides come out even; the floor of 2
    // keeps a tiny or zero side from becoming 0.
    const auto even = [s](int side) { return std::max(2, 2 * int(std::round(double(side) * s / 2.0))); };
    return {even(natural.width()), even(natural.height())};
}

// Has static lifetime because the module keeps the pointer for the rest of the run.
const VideoTranscoderModule::Host transcoderHost{&transcoderMediaError, &transcoderExportFailed, &transcoderCancelled,
                                                 &transcoderFrameSize};

// `mutex` guards the other members. `tried` records an attempt with either outcome; `backend`
// stays null until a load succeeds and is never reset afterwards, which is why references to it
// may be used without the lock.
struct TranscoderModuleState {
    std::mutex mutex;
    QString folder;
    bool tried = false;
    const VideoTranscoderModule::Backend* backend = nullptr;
    QString failure;
};

TranscoderModuleState& transcoderModuleState()
{
    static TranscoderModuleState state;
    return state;
}

/// The module's functions, loaded once; a module that is missing or does not
/// load fails every call with the reason, as an FFmpeg error.
const VideoTranscoderModule::Backend& transcoderBackend()
{
    TranscoderModuleState& state = transcoderModuleState();
    // Held during the whole load, so concurrent first callers wait for one attempt. It is released
    // on return, before the module's function runs, so a long encode does not block other calls.
    std::lock_guard lock(state.mutex);
    if (!state.tried) {
        // Set before the attempt, so a failed load is not repeated on each call; `setModuleFolder`
        // clears it.
        state.tried = true;
        const QString folder = state.folder.isEmpty() ? QCoreApplication::applicationDirPath() : state.folder;
        const QString path = QDir(folder).filePath(QString::fromLatin1(VideoTranscoderModule::fileName));
        if (!QFileInfo::exists(path)) {
            state.failure = QStringLiteral("the video tools are not installed (%1)").arg(path);
        } else {
            QLibrary module(path);
            const auto entry = reinterpret_cast<VideoTranscoderModule::Entry>(module.resolve(VideoTranscoderModule::entryName));
            const VideoTranscoderModule::Backend* backend = entry ? entry(&transcoderHost) : nullptr;
            if (!backend) state.failure = QStringLiteral("the video tools did not load: ") + module.errorString();
            else if (backend->version != VideoTranscoderModule::version) state.failure = QStringLiteral("the video tools are of another version");
            else state.backend = backend; // the library stays loaded for the rest of the run
        }
        if (!state.backend) qWarning("DROVANIX video transcoder unavailable: %s", qPrintable(state.failure));
    }
    // Outside the `tried` block, so later calls throw the remembered failure too. The negated
    // errno has the form of FFmpeg's own error codes.
    if (!state.backend) throw MediaError(MediaError::ffmpegDomain, -ENOSYS, state.failure);
    return *state.backend;
}

} // namespace

VideoTranscoder::Settings VideoTranscoder::preset1280x720()
{
    Settings s;
    s.box = QSize(1280, 720);
    s.audioBitrate = SessionVideoCappedExport::audioBitrateHigh;
    return s;
}

// `bitrate` must be positive: 0 would make `transcoderFrameSize` use `box`, which is not set here.
VideoTranscoder::Settings VideoTranscoder::capped(qint64 bitrate)
{
    Settings s;
    s.videoBitrate = bitrate;
    s.maxLongSide = SessionVideoCappedExport::maxLongSide(bitrate);
    s.audioBitrate = SessionVideoCappedExport::audioBitrate(bitrate);
    return s;
}

void VideoTranscoder::encode(const QString& source, const QString& destination, const Settings& settings,
                             const VideoCancelFlag& cancel)
{
    transcoderBackend().encode(source, destination, settings, cancel);
}

double VideoTranscoder::duration(const QString& path)
{
    return transcoderBackend().duration(path);
}

bool VideoTranscoder::hasAudioTrack(const QString& path)
{
    try {
        return transcoderBackend().hasAudioTrack(path);
    } catch (const MediaError&) {
        // A module that cannot be loaded also ends here, since that is a MediaError too; other
        // exceptions pass through.
        return true;
    }
}

void VideoTranscoder::setModuleFolder(const QString& folder)
{
    TranscoderModuleState& state = transcoderModuleState();
    std::lock_guard lock(state.mutex);
    state.folder = folder;
    if (!state.backend) state.tried = false; // a module not found yet is looked for there next time
}

// Never starts a load itself, but waits for one in progress because it takes the same lock.
bool VideoTranscoder::moduleLoaded()
{
    TranscoderModuleState& state = transcoderModuleState();
    std::lock_guard lock(state.mutex);
    return state.backend != nullptr;
}

} // namespace tolvane
