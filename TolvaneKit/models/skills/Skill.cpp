/*
 * Converts skills, skill previews and update checks from JSON, and writes skills back. The
 * decoders read through one `ObjectReader` each, with two small helpers for optional texts and
 * counts, so a bad key falls back to its default without disturbing its neighbours; the preview
 * file is the strict exception. Both ways of writing a skill go through `skillWriter`, which keeps
 * their keys and values the same.
 */
#include "TolvaneKit/models/skills/Skill.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

namespace {

// Anything but a JSON string, null included, becomes absent. An empty string is still a value, so
// callers can tell "sent empty" from "not sent".
std::optional<QString> skillOptionalText(const json::ObjectReader& r, QStringView key)
{
    const QJsonValue v = r.raw(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

qint64 skillCount(const json::ObjectReader& r, QStringView key)
{
    return r.tolerant<qint64>(key, 0);
}

} // namespace

SkillSource SkillSource::fromRaw(const QString& raw)
{
    if (raw == QLatin1String("built-in")) return builtIn();
    if (raw == QLatin1String("github")) return github();
    // Unknown text is stored unchanged, so `raw` gives back exactly what was read and a skill from
    // a newer server survives a round trip.
    return other(raw);
}

QString SkillSource::raw() const
{
    switch (kind) {
    case Case::builtIn: return QStringLiteral("built-in");
    case Case::github: return QStringLiteral("github");
    // Leaves the switch for the shared return below, where `other` shows its own stored text.
    case Case::other: break;
    }
    return text;
}

QString SkillSource::badge() const
{
    switch (kind) {
    case Case::builtIn: return QStringLiteral("Built in");
    case Case::github: return QStringLiteral("Added");
    case Case::other: break;
    }
    return text;
}

Skill Skill::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    Skill s;
    s.name = r.tolerant<QString>(u"name", {});
    s.description = r.tolerant<QString>(u"description", {});
    // A missing source reads as `other` with empty text, so such a skill does not count as added.
    s.source = SkillSource::fromRaw(r.tolerant<QString>(u"source", {}));
    s.enabled = r.tolerant<bool>(u"enabled", false);
    s.repo = skillOptionalText(r, u"repo");
    s.ref = skillOptionalText(r, u"ref");
    s.commit = skillOptionalText(r, u"commit");
    s.sizeBytes = skillCount(r, u"sizeBytes");
    s.fileCount = skillCount(r, u"fileCount");
    return s;
}

namespace {

// The single list of keys for both outputs; a new field of `Skill` has to be added here and in
// `fromJson` to survive a round trip.
json::ObjectWriter skillWriter(const Skill& s)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("name"), s.name)
        .set(QStringLiteral("description"), s.description)
        .set(QStringLiteral("source"), s.source.raw())
        .set(QStringLiteral("enabled"), s.enabled)
        .setOptional(QStringLiteral("repo"), s.repo)
        .setOptional(QStringLiteral("ref"), s.ref)
        .setOptional(QStringLiteral("commit"), s.commit)
        .set(QStringLiteral("sizeBytes"), s.sizeBytes)
        .set(QStringLiteral("fileCount"), s.fileCount);
    return w;
}

} // namespace

QJsonObject Skill::toJson() const
{
    // `QJsonObject` keeps its keys sorted by name, so the writer's order is not visible here; use
    // `toOrderedBytes` where order matters.
    return skillWriter(*this).toObject();
}

QByteArray Skill::toOrderedBytes() const
{
    return skillWriter(*this).toOrderedBytes();
}

SkillPreviewFile SkillPreviewFile::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Both keys are required, so a file without a size fails instead of passing as 0 bytes.
    return {r.required<QString>(u"path"), r.required<qint64>(u"size")};
}

SkillPreview SkillPreview::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SkillPreview p;
    p.previewId = r.tolerant<QString>(u"previewId", {});
    p.name = r.tolerant<QString>(u"name", {});
    p.description = r.tolerant<QString>(u"description", {});
    p.repo = skillOptionalText(r, u"repo");
    p.ref = skillOptionalText(r, u"ref");
    p.commit = skillOptionalText(r, u"commit");
    p.sizeBytes = skillCount(r, u"sizeBytes");
    p.fileCount = skillCount(r, u"fileCount");
    // One bad file fails its strict decoder and the tolerant read then yields an empty list, while
    // `fileCount` keeps the number sent. The two can therefore differ.
    p.files = r.tolerant<QList<SkillPreviewFile>>(u"files", {});
    p.warnings = r.tolerant<QStringList>(u"warnings", {});
    return p;
}

SkillUpdateCheck SkillUpdateCheck::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SkillUpdateCheck c;
    // Without a readable flag the answer counts as "no update", whatever `commit` and `latest`
    // say.
    c.updateAvailable = r.tolerant<bool>(u"updateAvailable", false);
    c.commit = skillOptionalText(r, u"commit");
    c.latest = skillOptionalText(r, u"latest");
    c.fileCount = skillCount(r, u"fileCount");
    c.sizeBytes = skillCount(r, u"sizeBytes");
    return c;
}

} // namespace tolvane
