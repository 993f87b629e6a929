#pragma once
// The terminal recordings list ("/api/recordings") and the git state of a
// folder ("/api/fs/diff?dir=").

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct RecordingsResponse {
    /// One terminal recording. (Nested: the desktop's player has a
    /// `Recording` of its own.)
    struct Recording {
        QString file;
        qint64 size = 0;
        QString modified;

        /// Rows and the selection are keyed by the file name.
        const QString& id() const { return file; }

        /// All three keys required; "size" a whole number.
        static Recording fromJson(const QJsonValue& value, const QString& path);
        QJsonObject toJson() const;

        bool operator==(const Recording&) const = default;
    };

    bool ok = false;
    QList<Recording> recordings;

    /// "ok" and "recordings" required; one bad recording fails the answer.
    static RecordingsResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
};

struct DiffResponse {
    bool ok = false;
    std::optional<QString> dir;
    std::optional<bool> git;
    std::optional<QString> status;
    std::optional<QString> stat;
    std::optional<QString> diff;

    /// "ok" required, the rest optional (absent or null reads as absent).
    static DiffResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    bool operator==(const DiffResponse&) const = default;
};

} // namespace tolvane
