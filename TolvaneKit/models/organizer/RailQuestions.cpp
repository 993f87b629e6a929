/*
 * Parses question records and maps the panel's sections to their raw values, labels and icon
 * names. toString supplies the raw values, and fromString inverts it by walking allCases, so the
 * two cannot drift apart for a listed section.
 */
#include "TolvaneKit/models/organizer/RailQuestions.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

RailQuestion RailQuestion::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    RailQuestion q;
    q.eventId = r.required<QString>(u"eventId");
    q.at = r.optional<QString>(u"at");
    q.preview = r.required<QString>(u"preview");
    // Any text stored here, even an empty one, makes isAnswered true, as it tests for presence and
    // not for content.
    q.answeredBy = r.optional<QString>(u"answeredBy");
    return q;
}

QString RailSessionSections::toString(RailSessionSection section)
{
    switch (section) {
    case RailSessionSection::helpers: return QStringLiteral("helpers");
    // The raw value has an underscore, unlike the enumerator, so fromString finds "ai_tasks" but
    // not "aiTasks".
    case RailSessionSection::aiTasks: return QStringLiteral("ai_tasks");
    case RailSessionSection::files: return QStringLiteral("files");
    }
    return {};
}

std::optional<RailSessionSection> RailSessionSections::fromString(const QString& raw)
{
    for (RailSessionSection section : allCases())
        if (toString(section) == raw) return section;
    return std::nullopt;
}

QString RailSessionSections::label(RailSessionSection section)
{
    switch (section) {
    case RailSessionSection::helpers: return QStringLiteral("Helpers");
    case RailSessionSection::aiTasks: return QStringLiteral("AI tasks (my work list)");
    case RailSessionSection::files: return QStringLiteral("Files");
    }
    return {};
}

QString RailSessionSections::systemImage(RailSessionSection section)
{
    switch (section) {
    case RailSessionSection::helpers: return QStringLiteral("person.2");
    case RailSessionSection::aiTasks: return QStringLiteral("sparkles");
    case RailSessionSection::files: return QStringLiteral("paperclip");
    }
    return {};
}

QList<RailSessionSection> RailSessionSections::allCases()
{
    // A section left out of this list still has a label and an icon, but fromString cannot return
    // it.
    return {RailSessionSection::helpers, RailSessionSection::aiTasks, RailSessionSection::files};
}

} // namespace tolvane
