#pragma once
// What one event row shows: its side of the conversation, where it came from,
// its title line and its text.

#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class SessionConversationEventRole { user, assistant, system };

enum class SessionConversationEventProvenance { nativeProvider, observedTerminal, savedTranscript, sessionProtocol };

namespace SessionConversationEventRoles {
QString toString(SessionConversationEventRole role);
std::optional<SessionConversationEventRole> fromString(const QString& raw);
} // namespace SessionConversationEventRoles

namespace SessionConversationEventProvenances {
QString toString(SessionConversationEventProvenance provenance);
std::optional<SessionConversationEventProvenance> fromString(const QString& raw);
/// "Native provider event", "Observed terminal output", ...
QString label(SessionConversationEventProvenance provenance);
/// "sparkles", "terminal", "text.alignleft", "checkmark.seal".
QString symbol(SessionConversationEventProvenance provenance);
} // namespace SessionConversationEventProvenances

struct SessionConversationEventPresentation {
    SessionConversationEventRole role = SessionConversationEventRole::assistant;
    SessionConversationEventProvenance provenance = SessionConversationEventProvenance::sessionProtocol;
    QString title;
    QString content;
    bool isCodeBlock = false;

    /// "<role part>. <provenance label>. <title>. <content>", the role part being
    /// "Session status" for system rows and the title otherwise.
    QString accessibilitySummary() const;

    bool operator==(const SessionConversationEventPresentation&) const = default;
};

} // namespace tolvane
