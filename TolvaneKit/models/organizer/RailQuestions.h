#pragma once
// Small records of the session side panel: a question the owner asked in a
// session, the three foldable sections of its Session tab, and a one-shot
// order to show one of them.

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace tolvane {

struct RailQuestion {
    /// The event that holds the question; also the record's id.
    QString eventId;
    std::optional<QString> at;
    QString preview;
    /// The answering event; none while unanswered.
    std::optional<QString> answeredBy;

    const QString& id() const { return eventId; }
    bool isAnswered() const { return answeredBy.has_value(); }

    /// "eventId" and "preview" required texts; "at" and "answeredBy"
    /// optional texts (a present value of another type fails).
    static RailQuestion fromJson(const QJsonValue& value, const QString& path);

    bool operator==(const RailQuestion&) const = default;
};

enum class RailSessionSection { helpers, aiTasks, files };

namespace RailSessionSections {
/// "helpers", "ai_tasks", "files" (also the id).
QString toString(RailSessionSection section);
std::optional<RailSessionSection> fromString(const QString& raw);
/// "Helpers", "AI tasks (my work list)", "Files".
QString label(RailSessionSection section);
/// "person.2", "sparkles", "paperclip".
QString systemImage(RailSessionSection section);
QList<RailSessionSection> allCases();
} // namespace RailSessionSections

/// Equal only to itself: every request has a fresh id.
struct RailSessionSectionRequest {
    explicit RailSessionSectionRequest(RailSessionSection section)
        : id(QUuid::createUuid()), section(section)
    {
    }

    QUuid id;
    RailSessionSection section;

    bool operator==(const RailSessionSectionRequest&) const = default;
};

} // namespace tolvane
