#pragma once
// Where the composer's caret was when it last reported: its whole text and
// selection (UTF-16 offsets). Dictation starts at that caret only when the
// text is still exactly the reported one. The composer owns one and hands it
// to its dictation button. Main thread only.

#include "TolvaneKit/stores/dictation/DictationEngine.h"

namespace tolvane {

class DictationCaretHint {
public:
    /// Records the text and its selection (location and length, clamped to the text).
    void report(const QString& text, int location, int length);
    /// The start position for exactly this text; none when the last report
    /// was for another text (or there was none).
    std::optional<DictationStartPosition> capture(const QString& text) const;

private:
    std::optional<QString> m_text;
    int m_location = 0;
    int m_length = 0;
};

} // namespace tolvane
