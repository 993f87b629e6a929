/*
 * Turns thinking and tool activity rows into a title, a full text and a one-line preview, where
 * preview builds on text and so shares its cleaning. A second namespace supplies fixed quote
 * messages and the command line switch that goes with them.
 */
#include "TolvaneKit/models/presentation/SessionProviderActivity.h"

#include "TolvaneKit/models/chat/GraphemeText.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"

#include <QtCore/QCoreApplication>

namespace tolvane::SessionProviderActivity {

bool isExpandable(const SessionConversationEvent& event)
{
    return event.type == u"assistant.thinking" || event.type == u"tool.activity";
}

QString title(const SessionConversationEvent& event)
{
    // Callers should check isExpandable first, since any other type also gets "Tool activity".
    return event.type == u"assistant.thinking" ? QStringLiteral("Thinking") : QStringLiteral("Tool activity");
}

QString text(const SessionConversationEvent& event)
{
    // Missing content is treated as empty text.
    return SessionConversationDisplay::sanitizeActivityFull(event.content.value_or(QString()));
}

QString preview(const SessionConversationEvent& event)
{
    const QString cleaned = text(event);
    if (cleaned.isEmpty()) return QString();
    // Every white space run becomes one space (the text is already trimmed).
    QString oneLine;
    oneLine.reserve(cleaned.size());
    bool inSpace = false;
    for (QChar c : cleaned) {
        if (c.isSpace()) {
            if (!inSpace) oneLine.append(QLatin1Char(' '));
            inSpace = true;
        } else {
            oneLine.append(c);
            inSpace = false;
        }
    }
    // Cutting after the collapse lets a run of ten spaces use up only one of the 140 characters.
    return GraphemeText::prefix(oneLine, 140);
}

} // namespace tolvane::SessionProviderActivity

namespace tolvane::SessionQuoteFixture {

bool enabled()
{
    // Needs an exact argument, so "--quote-fixture=1" does not match.
    return QCoreApplication::arguments().contains(QStringLiteral("--quote-fixture"));
}

QString message()
{
    // The blank line after the last ">" line matters: without it, Markdown would draw the closing
    // sentence into the quote.
    return QStringLiteral("Here is what the review found.\n\n**Summary**\n\n> The parser handles nested quotes.\n"
                          "> Two tests were added for empty input.\n> Nothing else changed.\n\nReady for another look.");
}

QString userMessage()
{
    return QStringLiteral("> **Earlier answer**\n> The parser handles nested quotes.\n\nPlease add a test for tabs too.");
}

} // namespace tolvane::SessionQuoteFixture
