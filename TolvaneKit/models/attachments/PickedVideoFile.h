#pragma once
// A video picked from the owner's files, copied into a folder of its own
// ("PickedVideos/<UUID>/<its name>" in the application's temporary folder)
// until it has been read; `remove()` deletes that folder and is harmless
// when repeated.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

class PickedVideoFile {
public:
    /// Copies `source` into a new pick folder; none (with `error`) when the
    /// folder or the copy fails, which leaves nothing behind.
    static std::optional<PickedVideoFile> importCopy(const QString& source, QString* error = nullptr);
    /// Any of the MIME types is a video type (false for none).
    static bool isVideo(const QStringList& mimeTypes);

    const QString& path() const { return m_path; }
    /// Removes the pick folder and what it holds; failures are ignored.
    void remove() const;

private:
    explicit PickedVideoFile(QString path)
        : m_path(std::move(path))
    {
    }
    QString m_path;
};

} // namespace tolvane
