#pragma once
// An agent skill as the home server lists it, the preview of a skill before
// it is installed, and the answer of an update check. Decoding is tolerant: a
// key that is missing, null or of the wrong type takes its default; only a
// value that is not an object fails (and a preview file, which is strict).

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

/// Where a skill comes from: "built-in", "github" or any other text, kept as sent.
struct SkillSource {
    enum class Case { builtIn, github, other };
    Case kind = Case::other;
    /// The text of `other` (empty for the two known cases).
    QString text;

    static SkillSource builtIn() { return {Case::builtIn, {}}; }
    static SkillSource github() { return {Case::github, {}}; }
    static SkillSource other(QString raw) { return {Case::other, std::move(raw)}; }
    /// Exactly "built-in" or "github"; anything else (case differs too) is `other`.
    static SkillSource fromRaw(const QString& raw);
    QString raw() const;
    /// "Built in", "Added", or the text itself.
    QString badge() const;

    friend bool operator==(const SkillSource&, const SkillSource&) = default;
};

struct Skill {
    QString name;
    QString description;
    SkillSource source;
    bool enabled = false;
    std::optional<QString> repo;
    std::optional<QString> ref;
    std::optional<QString> commit;
    qint64 sizeBytes = 0;
    qint64 fileCount = 0;

    const QString& id() const { return name; }
    bool isAdded() const { return source.kind == SkillSource::Case::github; }

    static Skill fromJson(const QJsonValue& value, const QString& path = {});
    /// Keys in the order name, description, source, enabled, repo, ref,
    /// commit, sizeBytes, fileCount; absent optionals left out.
    QJsonObject toJson() const;
    QByteArray toOrderedBytes() const;

    friend bool operator==(const Skill&, const Skill&) = default;
};

/// One file of a preview: both keys required.
struct SkillPreviewFile {
    QString path;
    qint64 size = 0;

    static SkillPreviewFile fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const SkillPreviewFile&, const SkillPreviewFile&) = default;
};

struct SkillPreview {
    QString previewId;
    QString name;
    QString description;
    std::optional<QString> repo;
    std::optional<QString> ref;
    std::optional<QString> commit;
    qint64 sizeBytes = 0;
    qint64 fileCount = 0;
    /// Read whole: one element that does not decode empties the list.
    QList<SkillPreviewFile> files;
    QStringList warnings;

    static SkillPreview fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const SkillPreview&, const SkillPreview&) = default;
};

struct SkillUpdateCheck {
    bool updateAvailable = false;
    std::optional<QString> commit;
    std::optional<QString> latest;
    qint64 fileCount = 0;
    qint64 sizeBytes = 0;

    static SkillUpdateCheck fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const SkillUpdateCheck&, const SkillUpdateCheck&) = default;
};

} // namespace tolvane
