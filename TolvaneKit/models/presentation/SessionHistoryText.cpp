/*
 * Writes events as titled text entries and keeps the growing whole in a builder. Each update adds
 * at most one piece, and the pieces are joined when the text is next read. The one-shot function
 * runs a fresh builder, so both ways give the same text.
 */
#include "TolvaneKit/models/presentation/SessionHistoryText.h"

#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"

namespace tolvane {

namespace SessionHistoryText {

const QString& separator()
{
    static const QString value = QStringLiteral("\n\n") + QString(20, QChar(0x2500)) + QStringLiteral("\n\n");
    return value;
}

std::optional<QString> entry(const SessionConversationEvent& event)
{
    const std::optional<QString>& body = event.displayContent ? event.displayContent : event.content;
    if (!body || body->isEmpty()) return std::nullopt;
    return SessionConversationDisplay::presentation(event).title + QLatin1Char('\n') + *body;
}

QString text(const QList<SessionConversationEvent>& events)
{
    SessionHistoryTextBuilder builder;
    builder.update(events);
    return builder.text();
}

} // namespace SessionHistoryText

SessionHistoryTextBuilder::Change SessionHistoryTextBuilder::update(const QList<SessionConversationEvent>& events)
{
    // The checks on m_read and size come first, because first() and at() need a list that is long
    // enough. Only IDs are compared, so entries already read are not made again.
    const bool continues = m_read > 0 && events.size() >= m_read && events.first().eventID == m_firstID &&
                           events.at(m_read - 1).eventID == m_lastID;
    Change change;
    if (!continues) {
        // The first update of a new builder is not a rebuild, as there was nothing to replace.
        change.rebuilt = m_read > 0 || !m_pieces.isEmpty();
        m_pieces.clear();
        m_joinedStale = true;
        m_read = 0;
    }
    QString added;
    for (qsizetype i = m_read; i < events.size(); ++i) {
        const std::optional<QString> piece = SessionHistoryText::entry(events.at(i));
        if (!piece) continue;
        // The separator belongs to the entry after it, so pieces can be joined with an empty
        // string: "A", then separator plus "B".
        if (!added.isEmpty() || !m_pieces.isEmpty()) added += SessionHistoryText::separator();
        added += *piece;
    }
    // Counts events without text too, since it is an index into the event list.
    m_read = events.size();
    if (!events.isEmpty()) {
        m_firstID = events.first().eventID;
        m_lastID = events.last().eventID;
    }
    if (!added.isEmpty()) {
        m_pieces.append(added);
        m_joinedStale = true;
    }
    change.appended = change.rebuilt ? text() : added;
    return change;
}

const QString& SessionHistoryTextBuilder::text() const
{
    if (m_joinedStale) {
        // A single piece is shared with m_joined rather than copied.
        m_joined = m_pieces.size() == 1 ? m_pieces.first() : m_pieces.join(QString());
        m_joinedStale = false;
    }
    return m_joined;
}

} // namespace tolvane
