#pragma once
// Sends that wait for their attachment uploads, so any view can show a
// progress line under the waiting message: upload percentage first, then that
// the message is being delivered. Memory only; main thread.

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>

namespace tolvane {

struct OutgoingSendStage {
    enum class Kind { uploading, delivering, failed };
    Kind kind = Kind::uploading;
    double fraction = 0; // uploading
    bool operator==(const OutgoingSendStage&) const = default;
};

class OutgoingSendProgress : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QStringList localIDs;
        QString machineName;
        QDateTime startedAt;
        bool delivering = false;
        bool operator==(const Entry&) const = default;
    };

    using QObject::QObject;
    static OutgoingSendProgress& shared();

    const QHash<QString, Entry>& entries() const { return m_entries; }
    void begin(const QString& id, const QStringList& localIDs, const QString& machineName, const QDateTime& now);
    void markDelivering(const QString& id);
    void finish(const QString& id);

    /// Mean of the listed ids' values clamped to 0...1; missing, negative and
    /// non-numbers count as 0; an empty list gives 0.
    static double percent(const QStringList& localIDs, const QHash<QString, QVariant>& values);
    static double percent(const QStringList& localIDs, const QHash<QString, double>& values);
    std::optional<OutgoingSendStage> stage(const QString& id, const QHash<QString, double>& values) const;

Q_SIGNALS:
    void entriesChanged();

private:
    QHash<QString, Entry> m_entries;
};

} // namespace tolvane
