/*
 * Creates a LinkHost on the heap, moving the parts into it.
 */
#include "TolvaneKit/web/LinkHost.h"

namespace tolvane {

LinkHost* LinkHost::make(Parts parts, QObject* parent)
{
    return new LinkHost(std::move(parts), parent);
}

} // namespace tolvane
