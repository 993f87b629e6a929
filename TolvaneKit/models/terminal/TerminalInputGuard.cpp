#include "TolvaneKit/models/terminal/TerminalInputGuard.h"

#include "TolvaneKit/models/terminal/TerminalScreen.h"

#include <cstring>

namespace tolvane {

std::size_t TerminalInputGuard::passUnchanged(const char* data, std::size_t size)
{
    // Nearly all output is text, colour changes and cursor moves: the text up
    // to the next ESC is skipped with memchr, and a control sequence is read
    // in one tight loop to its final byte.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    State state = m_state;
    int digits = m_digits;
    std::size_t i = 0;
    while (i < size) {
        if (state == State::text) {
            const void* found = std::memchr(bytes + i, 0x1B, size - i);
            if (!found) {
                i = size;
                break;
            }
            i = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes) + 1;
            state = State::escape;
            continue;
        }
        if (state == State::escape) {
            const unsigned char byte = bytes[i];
            if (byte == ']') break; // a command: held back, so the bytes change
            ++i;
            if (byte == '[') {
                state = State::csi;
                digits = 0;
            } else if (byte != 0x1B) {
                state = State::text;
            }
            continue;
        }
        if (state != State::csi) break;
        bool cut = false;
        while (i < size) {
            const unsigned char byte = bytes[i];
            if (static_cast<unsigned char>(byte - '0') <= 9) {
                if (digits >= TerminalScreen::maximumParameterDigits) {
                    cut = true; // cut from here
                    break;
                }
                ++digits;
                ++i;
                continue;
            }
            ++i;
            if (byte == ';' || byte == ':') {
                digits = 0;
            } else if (byte == 0x1B) {
                state = State::escape;
                break;
            } else if ((byte >= 0x40 && byte <= 0x7E) || byte == 0x18 || byte == 0x1A) {
                state = State::text; // the final byte, or CAN and SUB cancelling the sequence
                break;
            }
        }
        if (cut) break;
    }
    m_state = state;
    m_digits = digits;
    return i;
}

std::string_view TerminalInputGuard::filter(const char* data, std::size_t size)
{
    m_filtered.clear();
    // Most output passes as it is: the caller's own bytes go to libvterm, and
    // only a chunk that is changed from some byte on is copied from there.
    std::size_t i = passUnchanged(data, size);
    if (i == size) return std::string_view(data, size);
    m_filtered.reserve(size + m_pending.size());
    m_filtered.assign(data, i);
    while (i < size) {
        if (m_state == State::text) {
            // Plain text up to the next ESC goes out as it is.
            const void* found = std::memchr(data + i, 0x1B, size - i);
            const std::size_t next = found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : size;
            m_filtered.append(data + i, next - i);
            i = next;
            if (i == size) break;
        }
        take(static_cast<unsigned char>(data[i++]));
    }
    return m_filtered;
}

void TerminalInputGuard::finishCommand(const char* terminator)
{
    m_filtered += m_pending;
    m_filtered += terminator;
    m_pending.clear();
    m_state = State::text;
}

void TerminalInputGuard::take(unsigned char byte)
{
    switch (m_state) {
    case State::text:
        if (byte == 0x1B) m_state = State::escape;
        break;
    case State::escape:
        if (byte == '[') {
            m_state = State::csi;
            m_digits = 0;
        } else if (byte == ']') {
            // The ESC went out with this chunk, or with an earlier one.
            m_escapeSent = m_filtered.empty() || m_filtered.back() != '\x1b';
            if (!m_escapeSent) m_filtered.pop_back();
            m_pending.assign(m_escapeSent ? "]" : "\x1b]");
            m_state = State::osc;
            return;
        } else if (byte != 0x1B) {
            m_state = State::text;
        }
        break;
    case State::csi:
        if (byte >= '0' && byte <= '9') {
            if (++m_digits > TerminalScreen::maximumParameterDigits) return;
        } else if (byte == ';' || byte == ':') {
            m_digits = 0;
        } else if (byte == 0x1B) {
            m_state = State::escape;
        } else if (byte >= 0x40 && byte <= 0x7E) {
            m_state = State::text;
        } else if (byte == 0x18 || byte == 0x1A) {
            m_state = State::text; // CAN and SUB cancel the sequence
        }
        break;
    case State::osc:
        if (byte == 0x07) {
            finishCommand("\x07");
        } else if (byte == 0x1B) {
            m_state = State::oscEscape;
        } else if (byte == 0x18 || byte == 0x1A) {
            finishCommand(""); // cancelled: libvterm drops it
            break;
        } else if (m_pending.size() >= maximumCommandBytes || byte < 0x20 || byte == 0x7F) {
            // Too long, or a control character inside (which libvterm would
            // run and cut out of the command): the whole command is dropped.
            m_pending.clear();
            m_state = State::oscDrop;
        } else {
            m_pending.push_back(static_cast<char>(byte));
        }
        return;
    case State::oscEscape:
        if (byte == '\\') {
            finishCommand("\x1b\\");
            return;
        }
        // Another sequence starts: libvterm ends the command there.
        finishCommand("");
        m_state = State::escape;
        m_filtered.push_back('\x1b');
        take(byte);
        return;
    case State::oscDrop:
    case State::oscDropEscape: {
        const bool ends = byte == 0x07 || byte == 0x18 || byte == 0x1A || (m_state == State::oscDropEscape && byte == '\\');
        m_state = byte == 0x1B ? State::oscDropEscape : State::oscDrop;
        if (!ends) return;
        // An ESC that went out earlier is closed by an empty command.
        if (m_escapeSent) m_filtered += "]\x07";
        m_state = State::text;
        return;
    }
    }
    m_filtered.push_back(static_cast<char>(byte));
}

void TerminalInputGuard::reset()
{
    m_state = State::text;
    m_pending.clear();
}

} // namespace tolvane
