#pragma once
// Made-up video clips for the shrinking tests: H.264 (libx264) at a constant
// bitrate padded to it, so a clip of a chosen size is quick to make, with an
// optional AAC tone. Generated on the fly, never stored. FFmpeg is loaded
// only when a clip is first made or read (the module libtolvane-test-clips.so).

#include <QtCore/QString>

namespace tolvane::test {

struct VideoClipSpec {
    qint64 bytes = 0;      // the size aimed at (the clip comes out close to it)
    double seconds = 10;
    int width = 1280;
    int height = 720;
    bool audio = true;
};

/// Writes the clip to `path` (MP4); false with `error` on failure.
bool makeVideoClip(const QString& path, const VideoClipSpec& spec, QString* error = nullptr);
/// Decodes every frame of the first video stream; the number of frames
/// (0 when the file does not decode), and the frame size.
int decodeVideoFrames(const QString& path, int* width = nullptr, int* height = nullptr);

/// The two functions as the clip module exports them (tests/tools/VideoClipsModule.cpp).
struct VideoClipFunctions {
    bool (*makeVideoClip)(const QString& path, const VideoClipSpec& spec, QString* error);
    int (*decodeVideoFrames)(const QString& path, int* width, int* height);
};

} // namespace tolvane::test
