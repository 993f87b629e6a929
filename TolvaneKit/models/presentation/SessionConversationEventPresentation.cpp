/*
 * Converts the role and provenance of a presented event to and from fixed strings, and words them
 * for display. Each `fromString` searches by calling its `toString`, so the two directions cannot
 * drift apart in spelling. The spoken summary of a row is put together from the same labels.
 */
#include "TolvaneKit/models/presentation/SessionConversationEventPresentation.h"

namespace tolvane {

namespace SessionConversationEventRoles {

QString toString(SessionConversationEventRole role)
{
    switch (role) {
    case SessionConversationEventRole::user: return QStringLiteral("user");
    case SessionConversationEventRole::assistant: return QStringLiteral("assistant");
    case SessionConversationEventRole::system: return QStringLiteral("system");
    }
    // Reached when the value is none of the enumerators, for example after a cast from an integer.
    return QString();
}

// The comparison is exact, so "User" gives no role. A new enumerator must be added to this list as
// well as to `toString`, or its string is not recognised.
std::optional<SessionConversationEventRole> fromString(const QString& raw)
{
    for (auto r : {SessionConversationEventRole::user, SessionConversationEventRole::assistant,
                   SessionConversationEventRole::system})
        if (toString(r) == raw) return r;
    return std::nullopt;
}

} // namespace SessionConversationEventRoles

namespace SessionConversationEventProvenances {

QString toString(SessionConversationEventProvenance provenance)
{
    switch (provenance) {
    case SessionConversationEventProvenance::nativeProvider: return QStringLiteral("nativeProvider");
    case SessionConversationEventProvenance::observedTerminal: return QStringLiteral("observedTerminal");
    case SessionConversationEventProvenance::savedTranscript: return QStringLiteral("savedTranscript");
    case SessionConversationEventProvenance::sessionProtocol: return QStringLiteral("sessionProtocol");
    }
    return QString();
}

// Lists its candidates by hand like the role lookup, so a new provenance needs an entry here too.
// An unknown string gives no value rather than a default, leaving the choice to the caller.
std::optional<SessionConversationEventProvenance> fromString(const QString& raw)
{
    for (auto p : {SessionConversationEventProvenance::nativeProvider, SessionConversationEventProvenance::observedTerminal,
                   SessionConversationEventProvenance::savedTranscript,
                   SessionConversationEventProvenance::sessionProtocol})
        if (toString(p) == raw) return p;
    return std::nullopt;
}

// Shown to people, unlike the `toString` names. `SessionConversationDisplay` also uses it as the
// whole title of recorded terminal output, so rewording a label changes those rows.
QString label(SessionConversationEventProvenance provenance)
{
    switch (provenance) {
    case SessionConversationEventProvenance::nativeProvider: return QStringLiteral("Native provider event");
    case SessionConversationEventProvenance::observedTerminal: return QStringLiteral("Observed terminal output");
    case SessionConversationEventProvenance::savedTranscript: return QStringLiteral("Saved transcript observation");
    case SessionConversationEventProvenance::sessionProtocol: return QStringLiteral("Tolvane session protocol");
    }
    return QString();
}

QString symbol(SessionConversationEventProvenance provenance)
{
    switch (provenance) {
    case SessionConversationEventProvenance::nativeProvider: return QStringLiteral("sparkles");
    case SessionConversationEventProvenance::observedTerminal: return QStringLiteral("terminal");
    case SessionConversationEventProvenance::savedTranscript: return QStringLiteral("text.alignleft");
    case SessionConversationEventProvenance::sessionProtocol: return QStringLiteral("checkmark.seal");
    }
    return QString();
}

} // namespace SessionConversationEventProvenances

// A system row opens with the fixed words "Session status", and its own title follows the
// provenance: "Session status. Tolvane session protocol. Approval update. " and then the content.
// Other roles open with their title, so a user row begins "You. ".
QString SessionConversationEventPresentation::accessibilitySummary() const
{
    const QString rolePart = role == SessionConversationEventRole::system ? QStringLiteral("Session status") : title;
    return rolePart + QStringLiteral(". ") + SessionConversationEventProvenances::label(provenance) +
           QStringLiteral(". ") + title + QStringLiteral(". ") + content;
}

} // namespace tolvane
