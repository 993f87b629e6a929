#include "TolvaneKit/stores/dictation/DictationCaretHint.h"

#include <algorithm>

namespace tolvane {

void DictationCaretHint::report(const QString& text, int location, int length)
{
    const int size = int(text.size());
    m_text = text;
    m_location = std::clamp(location, 0, size);
    m_length = std::clamp(length, 0, size - m_location);
}

std::optional<DictationStartPosition> DictationCaretHint::capture(const QString& text) const
{
    if (!m_text || *m_text != text) return std::nullopt;
    DictationStartPosition position;
    position.text = text;
    position.caret = m_location + m_length;
    position.selection = std::make_pair(m_location, m_length);
    return position;
}

} // namespace tolvane
