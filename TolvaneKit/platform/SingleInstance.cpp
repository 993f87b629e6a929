/*
 * Lets a link through only by its prefix, its UTF-8 byte size and the absence of a newline, which
 * would end it early on the socket.
 */
#include "TolvaneKit/platform/SingleInstance.h"

namespace tolvane {

bool SingleInstance::accepts(const QString& text)
{
    return text.startsWith(QLatin1String("tolvane:")) && text.toUtf8().size() <= kMaxLinkBytes && !text.contains(QLatin1Char('\n'));
}

} // namespace tolvane
