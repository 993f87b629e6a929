#pragma once
// Where finished connection traces go. The trace ring, which keeps the newest
// traces on disk, is the application's sink; tests use their own.

namespace tolvane {

struct ConnectionTrace;

class ConnectionTraceSink {
public:
    virtual ~ConnectionTraceSink() = default;
    /// Takes one finished trace. Called from any thread, never with a
    /// recorder's lock held.
    virtual void append(const ConnectionTrace& trace) = 0;
};

} // namespace tolvane
