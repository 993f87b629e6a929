#pragma once

#include <optional>

namespace tolvane {

/// Keeps the reader's place while an on-screen keyboard moves the view.
class TerminalKeyboardScrollHold {
public:
    bool isHolding() const { return m_isHolding; }

    void begin(double offset, double maxOffset, double rowHeight);
    void readerScrolled();
    void followLatest();
    bool allowsMove(bool byReader) const { return !m_isHolding || byReader; }
    std::optional<double> end(double maxOffset);

private:
    bool m_isHolding = false;
    double m_savedOffset = 0;
    bool m_wasAtBottom = true;
    bool m_readerMoved = false;
};

} // namespace tolvane
