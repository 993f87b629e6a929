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
    const bool continues = m_read > 0 && events.size() >= m_read && events.first().eventID == m_firstID &&
                           events.at(m_read - 1).eventID == m_lastID;
    Change change;
    if (!continues) {
        change.rebuilt = m_read > 0 || !m_text.isEmpty();
        m_text.clear();
        m_read = 0;
    }
    const qsizetype textBefore = m_text.size();
    for (qsizetype i = m_read; i < events.size(); ++i) {
        const std::optional<QString> piece = SessionHistoryText::entry(events.at(i));
        if (!piece) continue;
        if (!m_text.isEmpty()) m_text += SessionHistoryText::separator();
        m_text += *piece;
    }
    m_read = events.size();
    if (!events.isEmpty()) {
        m_firstID = events.first().eventID;
        m_lastID = events.last().eventID;
    }
    change.appended = m_text.mid(textBefore);
    return change;
}

} // namespace tolvane
