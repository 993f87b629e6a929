#pragma once
// The Google Drive records of the picker: one file or folder as the home
// server lists it (with the readings its row shows: kind, size, subtitle,
// symbol), one page of a listing, the body and answer of an attach, and one
// opened folder of the picker's trail (never sent).
//
// Keys are matched exactly; JSON null counts as a missing key. "id" is
// required; the other texts are strict (a wrong type fails the whole record)
// and defaulted; "size" is read from a number or a text of digits and never
// fails; one bad file fails its whole page.

#include "TolvaneKit/models/attachments/SessionAttachment.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct GoogleDriveFile {
    static constexpr const char* folderMimeType = "application/vnd.google-apps.folder";
    static constexpr const char* docMimeType = "application/vnd.google-apps.document";
    static constexpr const char* sheetMimeType = "application/vnd.google-apps.spreadsheet";
    static constexpr const char* slidesMimeType = "application/vnd.google-apps.presentation";

    QString id;
    QString name = QStringLiteral("Untitled");
    QString mimeType = QStringLiteral("application/octet-stream");
    std::optional<qint64> size;
    std::optional<QString> modifiedTime;
    std::optional<QString> thumbnailLink;
    bool isFolder = false;

    /// The memberwise form; an absent `isFolder` is read from the MIME type.
    static GoogleDriveFile make(QString id, QString name, QString mimeType, std::optional<qint64> size = std::nullopt,
                                std::optional<QString> modifiedTime = std::nullopt,
                                std::optional<QString> thumbnailLink = std::nullopt,
                                std::optional<bool> isFolder = std::nullopt);

    static GoogleDriveFile fromJson(const QJsonValue& value, const QString& path);
    /// "id", "name", "mimeType", "isFolder" always; the optional ones when present.
    QJsonObject toJson() const;
    bool operator==(const GoogleDriveFile&) const = default;

    /// Docs, Sheets and Slides, which the server attaches as PDF.
    bool exportsToPDF() const;
    QString kindLabel() const;
    /// None for a folder and for no size or a size not above 0.
    std::optional<QString> formattedSize() const;
    /// The kind label, then " · " and the size when there is one.
    QString subtitle() const;
    /// The symbol's name ("folder.fill", "doc.richtext", ...).
    QString symbolName() const;
};

/// One opened folder of the picker's trail.
struct GoogleDriveFolderCrumb {
    QString id;
    QString name;
    bool operator==(const GoogleDriveFolderCrumb&) const = default;
};

/// One page of a listing: "ok" true when absent, "files" empty when absent,
/// an empty "nextPageToken" is none.
struct GoogleDriveFilesResponse {
    bool ok = true;
    QList<GoogleDriveFile> files;
    std::optional<QString> nextPageToken;
    std::optional<QString> error;

    static GoogleDriveFilesResponse fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const GoogleDriveFilesResponse&) const = default;
};

/// The body of one attach: the session and the Drive file, all four required.
struct GoogleDriveAttachRequest {
    QString machine;
    QString cli;
    QString id;
    QString fileId;

    static GoogleDriveAttachRequest fromJson(const QJsonValue& value, const QString& path);
    /// {"machine", "cli", "id", "fileId"} in that order.
    QByteArray toBytes() const;
    bool operator==(const GoogleDriveAttachRequest&) const = default;
};

/// The answer of one attach; without "ok", ok exactly when "attachment" is a key.
struct GoogleDriveAttachResponse {
    bool ok = false;
    std::optional<SessionAttachment> attachment;
    std::optional<QString> error;

    static GoogleDriveAttachResponse fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const GoogleDriveAttachResponse&) const = default;
};

} // namespace tolvane
