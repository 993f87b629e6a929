#pragma once
// Short previews of the newest terminal and thinking activity of a conversation.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace tolvane {

struct SessionTerminalActivitySummary {
    /// The newest preview.
    QString latest;
    /// At most the three newest previews (consecutive repeats dropped), oldest first.
    QStringList updates;
    /// The cleaned full text of the newest terminal event.
    QString full;

    qsizetype count() const { return updates.size(); }
    bool operator==(const SessionTerminalActivitySummary&) const = default;
};

struct SessionThinkingActivitySummary {
    QString preview;
    QString full;
    bool isActive = false;
    bool operator==(const SessionThinkingActivitySummary&) const = default;
};

} // namespace tolvane
