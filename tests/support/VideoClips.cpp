/*
 * Forwards the clip functions to a separately loaded module, whose function table is looked up
 * once and shared by both calls.
 */
#include "tests/support/VideoClips.h"

#include <QtCore/QLibrary>

#include <mutex>

namespace tolvane::test {

namespace {

const VideoClipFunctions* videoClipFunctions(QString* error)
{
    static std::once_flag once;
    static const VideoClipFunctions* functions = nullptr;
    static QString failure;
    // A failed load is not tried again: its message is kept and handed to each later caller that
    // passes `error`.
    std::call_once(once, [] {
        QLibrary module(QStringLiteral(TOLVANE_TEST_CLIPS_MODULE));
        using Entry = const VideoClipFunctions* (*)();
        const auto entry = reinterpret_cast<Entry>(module.resolve("tolvaneTestVideoClips"));
        if (entry) functions = entry(); // stays loaded for the rest of the run
        else failure = QStringLiteral("the clip module did not load: ") + module.errorString();
    });
    if (!functions && error) *error = failure;
    return functions;
}

} // namespace

bool makeVideoClip(const QString& path, const VideoClipSpec& spec, QString* error)
{
    const VideoClipFunctions* functions = videoClipFunctions(error);
    // Without the module, `error` already holds the load failure.
    return functions && functions->makeVideoClip(path, spec, error);
}

int decodeVideoFrames(const QString& path, int* width, int* height)
{
    const VideoClipFunctions* functions = videoClipFunctions(nullptr);
    // Without the module the result is 0, as for an undecodable file, and width and height stay
    // untouched.
    return functions ? functions->decodeVideoFrames(path, width, height) : 0;
}

} // namespace tolvane::test
