#pragma once
// A run of plain text or fenced code inside a message text.

#include <QtCore/QString>

namespace tolvane {

struct SessionConversationContentSegment {
    enum class Kind { text, code };
    Kind kind = Kind::text;
    QString content;
    bool operator==(const SessionConversationContentSegment&) const = default;
};

} // namespace tolvane
