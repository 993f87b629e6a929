#pragma once
// The sources of the attach menu (Photos, Files, Camera, Google Drive,
// Skills, Connectors): which are listed for the callbacks a caller offers,
// what each is searched by, and how a query narrows and sections them.
// Primary sources come first; Skills and Connectors form the trailing
// section, with a divider only when a primary section stands above it.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace tolvane {

struct AttachmentSourceEntry {
    enum class Kind { photos, files, camera, drive, skills, connectors };

    /// The kind's raw value ("photos", ...): the entry's identity.
    QString id;
    Kind kind = Kind::photos;
    QString title;
    QStringList searchFields;

    static QString rawValue(Kind kind);
    /// "attachment-source-" + raw value for the first four kinds,
    /// "composer-skills" and "composer-plus-connectors" for the others.
    static QString telemetryPath(Kind kind);
    /// "attach" for the primary kinds, "composer action" for the others.
    static QString telemetryLabel(Kind kind);
    /// Photos, Files, Camera and Google Drive.
    static bool isPrimary(Kind kind);
    static AttachmentSourceEntry of(Kind kind);

    bool operator==(const AttachmentSourceEntry&) const = default;
};

namespace AttachmentSourceEntries {

struct Section {
    QString id; // "primary" or "trailing"
    QList<AttachmentSourceEntry> items;
    bool showsLeadingDivider = false;
    bool operator==(const Section&) const = default;
};

/// Photos, Files and Camera always; then Google Drive, Skills and
/// Connectors, each only when its callback is offered.
QList<AttachmentSourceEntry> entries(bool drive, bool skills, bool connectors);
/// The sections a query leaves: a blank query keeps every entry in order,
/// otherwise the matches best first (ties in list order), split into
/// "primary" and "trailing". No section: the menu shows "No matches".
QList<Section> sections(const QList<AttachmentSourceEntry>& entries, const QString& query);

} // namespace AttachmentSourceEntries

} // namespace tolvane
