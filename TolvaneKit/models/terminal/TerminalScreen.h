#pragma once
// The terminal state machine: libvterm's parser and state layer writing into
// the terminal's own grid (`TerminalGrid`: the primary and the alternate
// screen, rows moved rather than copied when they scroll), the scrollback kept
// in a `TerminalScrollback`, and answers to the program (query replies, key
// and mouse bytes) collected for `takeOutput()`. Not thread-safe: one thread
// owns it (the parser thread of `TerminalEmulator`, or a test).

#include "TolvaneKit/models/terminal/TerminalFrame.h"
#include "TolvaneKit/models/terminal/TerminalScrollback.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace tolvane {

enum class TerminalKey {
    enter, tab, backspace, escape, up, down, left, right,
    insert, deleteKey, home, end, pageUp, pageDown, function
};

namespace TerminalModifier {
inline constexpr int none = 0;
inline constexpr int shift = 1;
inline constexpr int alt = 2;
inline constexpr int control = 4;
} // namespace TerminalModifier

class TerminalScreen {
public:
    static constexpr int minimumSize = 1;
    static constexpr int maximumSize = 1000;
    /// Longest decimal parameter of a control sequence that reaches the state
    /// machine; longer ones are cut to this many digits.
    static constexpr int maximumParameterDigits = 5;

    TerminalScreen(int rows, int columns, std::shared_ptr<TerminalScrollback> scrollback);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    /// Parses output of the program.
    void feed(const char* data, std::size_t size);
    void feed(const QByteArray& data) { feed(data.constData(), static_cast<std::size_t>(data.size())); }
    /// Sizes are clamped to 1 ... 1000.
    void resize(int rows, int columns);
    /// Back to the initial state; the scrollback is cleared.
    void reset();

    // Input bound for the program; the encoded bytes wait in `takeOutput()`.
    void typeCharacter(char32_t character, int modifiers);
    void typeKey(TerminalKey key, int modifiers, int functionNumber = 0);
    /// Text as one paste (bracketed when the program asked for it).
    void paste(const QString& text);
    /// A mouse button at a cell (0-based row and column); buttons 1-3, and 4/5
    /// for wheel up/down. Sent only while the program has a mouse mode on.
    void mouseButton(int row, int column, int button, bool pressed, int modifiers);
    void mouseMove(int row, int column, int modifiers);

    /// Bytes for the program produced since the last call.
    QByteArray takeOutput();

    /// A new frame when anything changed since the previous one, else null.
    TerminalFramePtr takeFrame();
    /// The newest frame taken (null before the first).
    const TerminalFramePtr& lastFrame() const { return m_lastFrame; }

    int rows() const;
    int columns() const;
    bool alternateScreen() const;
    TerminalMouseMode mouseMode() const;
    QString title() const;
    std::uint64_t bells() const;
    const std::shared_ptr<TerminalScrollback>& scrollback() const { return m_scrollback; }

private:
    struct Private;
    std::unique_ptr<Private> d;
    std::shared_ptr<TerminalScrollback> m_scrollback;
    TerminalFramePtr m_lastFrame;
};

} // namespace tolvane
