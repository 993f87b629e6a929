#pragma once
// Remembers the identities of diagnostics already handed to the error-report
// outbox (the newest 500, in settings), so a diagnostic delivered again, even
// by a later launch, is reported once. Any thread may call.

#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <mutex>

namespace tolvane {

class MetricDiagnosticDeduper {
public:
    struct Storage {
        std::function<QStringList(const QString&)> read;
        std::function<void(const QString&, const QStringList&)> write;
    };

    static constexpr const char* defaultKey = "tolvane.metric.sent-diagnostics";
    static constexpr int capacity = 500;

    MetricDiagnosticDeduper(Storage storage, QString key);
    static Storage applicationSettings();
    static Storage settingsFile(const QString& path);

    /// Lowercase hex SHA-256 of [ISO 8601 time (UTC, whole seconds), signal,
    /// the first five top frames] joined by line feeds.
    static QString identity(const QDateTime& time, const QString& signal, const QStringList& topFrames);

    /// Runs `persist` (outside the lock) only for an identity that is neither
    /// remembered nor in flight; remembers it when `persist` returned true.
    bool persistIfNew(const QString& identity, const std::function<bool()>& persist);
    /// Remembers an identity; true when it was new.
    bool claim(const QString& identity);
    QStringList known();

private:
    void loadIfNeededLocked();
    void flush();

    Storage m_storage;
    QString m_key;
    std::mutex m_lock;
    bool m_loaded = false;
    QStringList m_known;
    bool m_dirty = false;
    QSet<QString> m_inFlight;
    bool m_flushing = false;
};

} // namespace tolvane
