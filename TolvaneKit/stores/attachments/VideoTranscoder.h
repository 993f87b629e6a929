#pragma once
// FFmpeg re-encoding of a video file into an MP4 (H.264 with libx264, AAC
// audio), with the measurements the shrinking needs: the duration and
// whether to budget for audio. Runs synchronously on the calling (worker)
// thread and stops between packets once its cancel flag is set. A failed or
// cancelled encode removes what it wrote. Failures throw `MediaError` (domain
// "FFmpeg", the AVERROR code) or `SessionVideoCompressionError::exportFailed`
// ("no video track"); a cancelled one throws `CancelledError`.
//
// FFmpeg itself is in a module beside the executable, loaded on the first
// call (VideoTranscoderModule.h); without it every call fails with a
// MediaError that says so.

#include <QtCore/QSize>
#include <QtCore/QString>

#include <atomic>
#include <memory>

namespace tolvane {

using VideoCancelFlag = std::shared_ptr<std::atomic_bool>;

namespace VideoTranscoder {

/// How a video is encoded: either fitted into `box` at default quality, or
/// capped at `videoBitrate` with its long side at most `maxLongSide`.
struct Settings {
    QSize box;                 // preset encode: the frame fits this box (turned to the frame's orientation)
    qint64 videoBitrate = 0;   // capped encode: the average video bitrate in bit/s (0: default quality)
    int maxLongSide = 0;       // capped encode: the long side limit
    qint64 audioBitrate = 128'000;
};

/// The preset of the first encode: 1280 × 720 at default quality.
Settings preset1280x720();
/// A capped encode at `bitrate` (frame size and audio bitrate by the bitrate rules).
Settings capped(qint64 bitrate);

/// Encodes `source` into `destination` (which must not exist).
void encode(const QString& source, const QString& destination, const Settings& settings,
            const VideoCancelFlag& cancel = nullptr);
/// Seconds of the file (the container's, else the first video stream's);
/// 0 when none is known. Throws MediaError when the file does not open.
double duration(const QString& path);
/// Whether to budget for audio: false only when a video stream is present
/// and no audio stream is; true for anything that does not open.
bool hasAudioTrack(const QString& path);

/// Where the module is looked for (by default the executable's folder). Until
/// a module has loaded, the next call looks there again.
void setModuleFolder(const QString& folder);
/// Whether the module has been loaded by an earlier call.
bool moduleLoaded();

} // namespace VideoTranscoder

} // namespace tolvane
