#pragma once
// The interface between the video transcoder and the module that holds its
// FFmpeg half (libtolvane-media.so, beside the executable). FFmpeg's libraries
// bring about a hundred and thirty shared libraries with them; loading them
// only the first time a video is shrunk keeps them out of every start.
//
// The module uses nothing of the kit: it reports failures through the host's
// functions, which throw the kit's own errors, and asks the host for the
// frame size rules.

#include "TolvaneKit/stores/attachments/VideoTranscoder.h"

#include <QtCore/QSize>
#include <QtCore/QString>

namespace tolvane::VideoTranscoderModule {

inline constexpr int version = 1;
inline constexpr char fileName[] = "libtolvane-media.so";
inline constexpr char entryName[] = "tolvaneMediaTranscoder";

/// What the module calls back. The three failure functions throw and never
/// return: `mediaError` a MediaError of FFmpeg's domain, `exportFailed` the
/// compression error of that case, `cancelled` a CancelledError.
struct Host {
    void (*mediaError)(qint64 code, const QString& description);
    void (*exportFailed)(const QString& reason);
    void (*cancelled)();
    QSize (*frameSize)(QSize natural, const VideoTranscoder::Settings& settings);
};

struct Backend {
    int version = 0;
    void (*encode)(const QString& source, const QString& destination, const VideoTranscoder::Settings& settings,
                   const VideoCancelFlag& cancel) = nullptr;
    /// Throws (through the host) when the file does not open.
    double (*duration)(const QString& path) = nullptr;
    /// Throws (through the host) when the file does not open.
    bool (*hasAudioTrack)(const QString& path) = nullptr;
};

/// The module's one exported function: keeps `host` for the rest of the run.
using Entry = const Backend* (*)(const Host* host);

} // namespace tolvane::VideoTranscoderModule
