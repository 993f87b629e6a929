#pragma once
// Guards the program's output on its way into libvterm, keeping its state
// across chunks: decimal parameters of control sequences are cut to
// `TerminalScreen::maximumParameterDigits`, and an operating-system command
// is held back until it is complete, so libvterm gets it whole in one write
// however the output was cut (one longer than `maximumCommandBytes`, or with
// a control character inside, is dropped).

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane {

class TerminalInputGuard {
public:
    static constexpr std::size_t maximumCommandBytes = 8192;

    /// The bytes of this chunk to write to libvterm; valid until the next call
    /// and while `data` is (a chunk that passes unchanged is not copied).
    std::string_view filter(const char* data, std::size_t size);
    /// Forgets a sequence or command in progress.
    void reset();

private:
    enum class State { text, escape, csi, osc, oscEscape, oscDrop, oscDropEscape };

    /// Reads on from the start of `data` while every byte goes out as it is;
    /// returns where the first byte to change (or to hold back) is.
    std::size_t passUnchanged(const char* data, std::size_t size);
    void take(unsigned char byte);
    void finishCommand(const char* terminator);

    State m_state = State::text;
    int m_digits = 0;
    std::string m_filtered;
    /// The operating-system command read so far.
    std::string m_pending;
    /// Whether the command's ESC already went to libvterm with an earlier chunk.
    bool m_escapeSent = false;
};

} // namespace tolvane
