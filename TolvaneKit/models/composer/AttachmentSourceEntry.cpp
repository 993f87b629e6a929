/*
 * Builds the attach menu in two steps: entries() assembles the offered sources through of(), and
 * sections() narrows that list by a query and splits it with isPrimary(). The raw value of a kind
 * serves as the entry's id and as the tail of most telemetry paths, so changing one affects both.
 * Nothing is kept between calls; the caller passes the list from the first step to the second.
 */
#include "TolvaneKit/models/composer/AttachmentSourceEntry.h"

#include "TolvaneKit/models/ModelSearch.h"

namespace tolvane {

QString AttachmentSourceEntry::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::photos: return QStringLiteral("photos");
    case Kind::files: return QStringLiteral("files");
    case Kind::camera: return QStringLiteral("camera");
    case Kind::drive: return QStringLiteral("drive");
    case Kind::skills: return QStringLiteral("skills");
    case Kind::connectors: return QStringLiteral("connectors");
    }
    return {};
}

QString AttachmentSourceEntry::telemetryPath(Kind kind)
{
    // These two paths are written out in full, so a changed raw value would alter the other four
    // paths but not these.
    if (kind == Kind::skills) return QStringLiteral("composer-skills");
    if (kind == Kind::connectors) return QStringLiteral("composer-plus-connectors");
    return QStringLiteral("attachment-source-") + rawValue(kind);
}

QString AttachmentSourceEntry::telemetryLabel(Kind kind)
{
    return isPrimary(kind) ? QStringLiteral("attach") : QStringLiteral("composer action");
}

// Defined by exclusion: a newly added kind counts as primary unless it is named here. The answer
// decides both the menu section and the telemetry label.
bool AttachmentSourceEntry::isPrimary(Kind kind)
{
    return kind != Kind::skills && kind != Kind::connectors;
}

// Starts with the title as the first search field and adds words the title lacks, such as "cloud"
// for Google Drive. The switch has no default, so a kind without a case would keep an empty title
// and no search fields.
AttachmentSourceEntry AttachmentSourceEntry::of(Kind kind)
{
    AttachmentSourceEntry e;
    e.kind = kind;
    e.id = rawValue(kind);
    switch (kind) {
    case Kind::photos:
        e.title = QStringLiteral("Photos");
        e.searchFields = {QStringLiteral("Photos"), QStringLiteral("images"), QStringLiteral("videos"), QStringLiteral("library")};
        break;
    case Kind::files:
        e.title = QStringLiteral("Files");
        e.searchFields = {QStringLiteral("Files"), QStringLiteral("document"), QStringLiteral("upload")};
        break;
    case Kind::camera:
        e.title = QStringLiteral("Camera");
        e.searchFields = {QStringLiteral("Camera"), QStringLiteral("photo"), QStringLiteral("capture")};
        break;
    case Kind::drive:
        e.title = QStringLiteral("Google Drive");
        e.searchFields = {QStringLiteral("Google Drive"), QStringLiteral("drive"), QStringLiteral("cloud")};
        break;
    case Kind::skills:
        e.title = QStringLiteral("Skills");
        e.searchFields = {QStringLiteral("Skills"), QStringLiteral("slash")};
        break;
    case Kind::connectors:
        e.title = QStringLiteral("Connectors");
        e.searchFields = {QStringLiteral("Connectors"), QStringLiteral("mcp"), QStringLiteral("google")};
        break;
    }
    return e;
}

namespace AttachmentSourceEntries {

QList<AttachmentSourceEntry> entries(bool drive, bool skills, bool connectors)
{
    using Kind = AttachmentSourceEntry::Kind;
    // The order built here is the menu order when the query is blank. With only skills offered,
    // the list is photos, files, camera, skills.
    QList<AttachmentSourceEntry> list{AttachmentSourceEntry::of(Kind::photos), AttachmentSourceEntry::of(Kind::files),
                                      AttachmentSourceEntry::of(Kind::camera)};
    if (drive) list.append(AttachmentSourceEntry::of(Kind::drive));
    if (skills) list.append(AttachmentSourceEntry::of(Kind::skills));
    if (connectors) list.append(AttachmentSourceEntry::of(Kind::connectors));
    return list;
}

QList<Section> sections(const QList<AttachmentSourceEntry>& entries, const QString& query)
{
    // A query of spaces alone counts as blank and keeps the full list.
    const QString trimmed = query.trimmed();
    const QList<AttachmentSourceEntry> kept =
        trimmed.isEmpty() ? entries
                          : ModelSearch::search(entries, trimmed, [](const AttachmentSourceEntry& e) { return e.searchFields; });
    Section primary{QStringLiteral("primary"), {}, false};
    Section trailing{QStringLiteral("trailing"), {}, false};
    // The split keeps the search order within each section but not across them: if Skills matches
    // best and Files second, Files still comes first, in the primary section.
    for (const AttachmentSourceEntry& e : kept) (AttachmentSourceEntry::isPrimary(e.kind) ? primary : trailing).items.append(e);
    QList<Section> out;
    if (!primary.items.isEmpty()) out.append(primary);
    if (!trailing.items.isEmpty()) {
        // Set before the append, which copies the section. When only Skills is left, the result is
        // a single trailing section without a divider.
        trailing.showsLeadingDivider = !primary.items.isEmpty();
        out.append(trailing);
    }
    return out;
}

} // namespace AttachmentSourceEntries

} // namespace tolvane
