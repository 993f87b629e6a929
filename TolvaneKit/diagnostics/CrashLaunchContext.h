#pragma once
// The per-launch marker: written when a launch begins, removed when the
// process ends cleanly. A marker still stored when the next launch begins is
// filed into a short history and a list of pending unclean-exit reports.
// While the app runs the marker collects breadcrumbs ("category:name", the
// newest 20) and the flags that tell a plain unclean exit from an exit while
// inactive and from a replacement by another build.
//
// Any thread may call; one lock guards the fields and settings are written
// outside it, one writer at a time, skipping unchanged values.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tolvane {

/// The kind of the main window's selected tab, for breadcrumbs.
enum class SelectedTabKind { none, local, remote, viewOnly, conversation, recording };

enum class CrashLaunchExitDisposition { uncleanExit, exitWhileInactive, replacedByUpdate };
/// "unclean_exit", "exit_while_inactive", "replaced_by_update".
QString toString(CrashLaunchExitDisposition disposition);

struct CrashLaunchMarker {
    static constexpr int maximumBreadcrumbs = 20;

    QDateTime startedAt;
    QString build;
    QString osVersion;
    QString deviceKind;
    QStringList breadcrumbs;
    std::optional<QDateTime> inactiveSince;
    bool receivedMemoryWarning = false;
    std::optional<QString> nextLaunchBuild;

    /// "unclean-" + whole milliseconds since 1970 (truncated toward zero).
    QString idempotencyKey() const;
    CrashLaunchExitDisposition exitDisposition() const;

    /// Dates are seconds since 2001-01-01T00:00:00Z (doubles). Keeps the last
    /// 20 breadcrumbs. Throws JsonError.
    static CrashLaunchMarker fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    friend bool operator==(const CrashLaunchMarker&, const CrashLaunchMarker&) = default;
};

struct CrashLaunchInterval {
    CrashLaunchMarker marker;
    QDateTime recoveredAt;

    /// `start` strictly before `recoveredAt` and `end` at or after the marker's start.
    bool overlaps(const QDateTime& start, const QDateTime& end) const;

    static CrashLaunchInterval fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    friend bool operator==(const CrashLaunchInterval&, const CrashLaunchInterval&) = default;
};

class CrashLaunchContext {
public:
    /// Where the three keys live: read one key (empty when absent), write one
    /// key (empty bytes remove it), and force the values to disk.
    struct Storage {
        std::function<QByteArray(const QString&)> read;
        std::function<void(const QString&, const QByteArray&)> write;
        std::function<void()> synchronize;
    };

    static constexpr const char* defaultKey = "tolvane.crash.launch-marker";
    static constexpr int maximumHistory = 10;

    CrashLaunchContext(Storage storage, QString key);
    /// The application's settings (the app's own QSettings file).
    static Storage applicationSettings();
    /// A settings file of its own (tests, tools).
    static Storage settingsFile(const QString& path);

    /// Starts this launch's marker and, on the first call in the process,
    /// files the marker the previous launch left (returned).
    std::optional<CrashLaunchMarker> begin(const QString& build, const QString& osVersion, const QString& deviceKind,
                                           const QDateTime& now);
    void record(const QString& category, const QString& name, const QDateTime& now);
    void clear(bool synchronize);
    QList<CrashLaunchMarker> pendingUncleanMarkers();
    void completeUncleanReport(const CrashLaunchMarker& marker);
    std::optional<CrashLaunchInterval> matchingPreviousInterval(const QDateTime& start, const QDateTime& end);
    std::optional<CrashLaunchMarker> currentLaunchMarker();
    QList<CrashLaunchInterval> history();

    /// The selected tab's breadcrumbs: screen and route ("home" with no tab,
    /// else "local_session", "remote_session", "view_only", "conversation" or
    /// "recording"), then session:opened when a tab is selected.
    void recordMacSelection(SelectedTabKind kind, const QDateTime& now);

    /// Whether `record` keeps the pair.
    static bool isAllowed(const QString& category, const QString& name);

private:
    void loadIfNeededLocked();
    void flush();

    Storage m_storage;
    QString m_key;
    std::mutex m_lock;
    bool m_hasBegun = false;   // guarded
    bool m_loaded = false;     // guarded
    std::optional<CrashLaunchMarker> m_marker;
    QList<CrashLaunchInterval> m_history;
    QList<CrashLaunchMarker> m_pending;
    QSet<QString> m_dirty;
    bool m_flushing = false;
};

} // namespace tolvane
