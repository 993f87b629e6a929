#pragma once
// The hand-off requests of one home server that are not known to be over,
// kept on disk per source session: AppDataLocation +
// "/HandoffOperations/<sha256 of the server's storage identity>.json", one
// JSON object from source key to {"requestID", "target"}. Every operation
// reads the file afresh; every change is written atomically (QSaveFile, the
// file 0600 before it replaces the old one, the folder 0700). A damaged file
// is never repaired or replaced here: every read fails until it is removed.
// Main thread.

#include "TolvaneKit/models/sessionlifecycle/SessionHandoffOperation.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>
#include <stdexcept>

namespace tolvane {

/// A store file that cannot be read, decoded or written.
class SessionHandoffStoreError : public std::runtime_error {
public:
    explicit SessionHandoffStoreError(const QString& description)
        : std::runtime_error(description.toStdString()),
          m_description(description)
    {
    }
    const QString& description() const { return m_description; }

private:
    QString m_description;
};

class SessionHandoffOperationStore {
public:
    /// `directory` none: AppDataLocation + "/HandoffOperations". The file is
    /// the first existing one of the server's storage identities, else the
    /// canonical identity's.
    explicit SessionHandoffOperationStore(const QUrl& server, std::optional<QString> directory = std::nullopt);

    const QString& file() const { return m_file; }

    /// The default folder.
    static QString defaultDirectory();
    /// 64 lower-case hex digits of SHA-256 of `identity` + ".json".
    static QString fileName(const QString& identity);

    /// The stored operation of `sourceKey`, or none. Throws SessionHandoffStoreError.
    std::optional<SessionHandoffOperation> operation(const QString& sourceKey) const;
    /// Stores `operation` under `sourceKey`, or removes the entry for none;
    /// other entries are kept. Throws SessionHandoffStoreError; nothing is
    /// written when the file cannot be read.
    void save(const std::optional<SessionHandoffOperation>& operation, const QString& sourceKey) const;

private:
    /// The whole file, every entry checked.
    QJsonObject read() const;

    QString m_file;
};

} // namespace tolvane
