#pragma once
// What the connections store needs of the Google Cloud store (the Google
// Cloud command-line tool on the home server): a reload after a repair. The
// Google Cloud store implements it. Main thread.

#include <qcoro/qcorotask.h>

namespace tolvane {

class GoogleCloudStore {
public:
    virtual ~GoogleCloudStore() = default;
    /// Reads the tool's status again; with `keepMessage` false its message is
    /// cleared first. Never throws.
    virtual QCoro::Task<void> refresh(bool keepMessage) = 0;
};

} // namespace tolvane
