/*
 * Reads and writes the record kept of an archived session and picks the title to show for it.
 * Reading validates the machine and CLI as parts of a session key before it goes on to the
 * descriptive fields, and writing leaves out the optional ones that are not set.
 */
#include "TolvaneKit/models/organizer/ArchivedSessionSnapshot.h"

#include "TolvaneKit/models/sessions/SessionKeys.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

ArchivedSessionSnapshot ArchivedSessionSnapshot::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ArchivedSessionSnapshot s;
    s.machine = r.optional<QString>(u"machine");
    s.cli = r.required<QString>(u"cli");
    s.id = r.required<QString>(u"id");
    // An absent machine is valid and skips the check; the path handed over identifies the field
    // being checked.
    if (s.machine) SessionKeys::checkKeyPart(*s.machine, r.pathOf(u"machine"));
    SessionKeys::checkKeyPart(s.cli, r.pathOf(u"cli"));
    s.title = r.optional<QString>(u"title");
    s.modified = r.optional<QString>(u"modified");
    s.type = SessionTypes::optional(r, u"type");
    return s;
}

QJsonObject ArchivedSessionSnapshot::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.set(QStringLiteral("id"), id);
    w.setOptional(QStringLiteral("title"), title);
    w.setOptional(QStringLiteral("modified"), modified);
    if (type) w.set(QStringLiteral("type"), SessionTypes::toString(*type));
    return w.toObject();
}

QString ArchivedSessionSnapshot::displayTitle() const
{
    // A title that only repeats the id is treated as no title: with CLI "opencode" the result is
    // "Untitled Opencode session".
    if (title && !title->isEmpty() && *title != id) return *title;
    return QStringLiteral("Untitled ") + SessionKeys::capitalizedWords(cli) + QStringLiteral(" session");
}

size_t qHash(const ArchivedSessionSnapshot& s, size_t seed)
{
    // Covers the fields that equality compares; a field that equality ignores must not be added
    // here, or equal snapshots could hash differently.
    return ValueHash::combine(seed, s.machine, s.cli, s.id, s.title, s.modified, s.type);
}

} // namespace tolvane
