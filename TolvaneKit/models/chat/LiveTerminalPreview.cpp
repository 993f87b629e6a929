/*
 * Supplies the strip's wording and cuts the screen text to its last lines, with no state between
 * calls.
 */
#include "TolvaneKit/models/chat/LiveTerminalPreview.h"

#include <QtCore/QStringList>

namespace tolvane {

QString LiveTerminalPreview::lastLines(const QString& text, int count)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (count <= 0) return QString();
    // A final line feed makes an empty last line that counts: the last 2 lines of "a\nb\n" are "b"
    // and an empty one.
    if (lines.size() <= count) return lines.join(QLatin1Char('\n'));
    return lines.mid(lines.size() - count).join(QLatin1Char('\n'));
}

QString LiveTerminalPreview::note(std::optional<bool> truncated)
{
    // An unknown `truncated` is treated as not clipped.
    if (truncated.value_or(false))
        return QStringLiteral("This live screen preview is clipped. Saved conversation history is separate; this is not the "
                              "full reply.");
    return QStringLiteral("Current terminal screen only \u2014 not complete conversation history.");
}

QString LiveTerminalPreview::statusLine(const std::optional<QString>& phrase)
{
    // Only an absent phrase gets the default; an empty one is returned as it is.
    return phrase ? *phrase : QStringLiteral("Working\u2026");
}

QString LiveTerminalPreview::toggleTitle(bool expanded)
{
    return expanded ? QStringLiteral("Hide terminal") : QStringLiteral("Show terminal");
}

} // namespace tolvane
