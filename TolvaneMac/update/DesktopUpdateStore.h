#pragma once
// The one owner of the desktop's self-update. A check fetches the release
// manifest, trusts it only when its shape, Ed25519 signature and build number
// hold, and prepares a newer build: the artifact is downloaded (cookie only to
// the home server, at most `size` + 1 bytes, 120 s), its SHA-256 computed on a
// worker thread, the helper script's "--verify" run, and only then is it
// ready. A restart runs the helper in apply mode and asks the app to quit;
// a watch gives up after 15 s. Every stage is audited. "Later" hides the
// banner for 6 hours of wall time. Main thread only; flags, not locks,
// refuse overlapping work.
//
// Jobs by file: DesktopUpdateStore.cpp (state, checks, failures, result
// file, banner state and Later), DesktopUpdatePreparation.cpp (download,
// verification, clean-up), DesktopUpdateRestart.cpp (restart and watch).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/update/DesktopRelease.h"
#include "TolvaneMac/update/DesktopUpdateBannerState.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include <QtCore/QProcess>

namespace tolvane {

class Clock;
class URLSession;

class DesktopUpdateStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* automaticKey = "tolvane.desktopUpdate.automatic";
    static constexpr qint64 kDownloadTimeoutMs = 120'000;
    static constexpr qint64 kRestartWatchMs = 15'000;
    static constexpr qint64 kLaterSeconds = 21'600;

    /// Everything the store reaches outside itself; empty members take the
    /// application's defaults.
    struct Services {
        std::function<QCoro::Task<DesktopRelease>()> fetchRelease; // FleetAPI::desktopRelease
        std::function<QCoro::Task<void>(QString stage)> audit;     // FleetAPI::desktopUpdateAudit
        Clock* clock = nullptr;                                    // the system clock
        /// The previous update's result file; none: `defaultResultFile()`.
        std::optional<QString> resultFile;
        /// Where artifacts are kept; empty: `defaultCacheFolder()`.
        QString cacheFolder;
        /// The helper script; empty result: missing. Default: beside the
        /// program, and only when the user can write the install.
        std::function<QString()> helperScript;
        std::function<qint64()> runningBuild;      // "CFBundleVersion", 0 when unreadable
        std::function<void()> requestQuit;         // the app shell's quit (a modal may refuse)
        std::function<QString()> cookie;           // FleetAPI::cookie(false); throws
        std::function<void()> signOut;             // FleetAPI::clearSession
        std::function<QUrl()> homeServer;          // the configured server's base URL
        URLSession* session = nullptr;             // FleetAPI::networkSession()
        qint64 processId = 0;                      // this process
    };

    /// With the application's defaults for everything.
    DesktopUpdateStore();
    explicit DesktopUpdateStore(Services services, QObject* parent = nullptr);
    ~DesktopUpdateStore() override;

    static QString defaultCacheFolder();
    static QString defaultResultFile();

    bool checking() const { return m_checking; }
    bool applying() const { return m_applying; }
    bool downloading() const { return m_downloading; }
    bool restarting() const { return m_restarting; }
    bool updateReady() const { return m_readyRelease && m_readyArtifact; }
    const QString& status() const { return m_status; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& checkResult() const { return m_checkResult; }
    const std::optional<DesktopRelease>& readyRelease() const { return m_readyRelease; }
    const std::optional<QString>& readyArtifact() const { return m_readyArtifact; }
    const std::optional<QDateTime>& laterUntil() const { return m_laterUntil; }
    int laterTick() const { return m_laterTick; }

    bool automaticUpdates() const { return m_automatic; }
    /// Also written to the settings under `automaticKey`.
    void setAutomaticUpdates(bool on);

    /// The banner's state, evaluated afresh (reads the clock).
    DesktopUpdateBannerState bannerState() const;
    /// Hides the banner for 6 hours from now (replacing an earlier Later).
    void later();
    /// The banner's "Try again": clears the error and Later, then restarts
    /// a ready update or checks again.
    QCoro::Task<void> tryAgain();
    void dismissCheckResult();

    QCoro::Task<void> checkNow();
    QCoro::Task<void> checkAndApplyIfEnabled();
    QCoro::Task<void> restartNow();

    /// Checks started (manual or scheduled) and restarts asked for.
    int checkCount() const { return m_checkCount; }
    int restartCount() const { return m_restartCount; }

    /// The six helper arguments after "/bin/bash".
    static QStringList helperArguments(const QString& script, const QString& artifact, const DesktopRelease& release,
                                       const QString& mode);
    /// Deletes "Tolvane-*.zip" in `folder` except `keep`; nothing else.
    static void removeOlderArtifacts(const QString& folder, const QString& keep);

Q_SIGNALS:
    /// Any property changed.
    void changed();

private:
    QCoro::Task<void> check();
    QCoro::Task<void> audit(QString stage);
    QCoro::Task<void> fail(QString message, QString stage);
    QCoro::Task<void> failDownload(QString message, QString stage);
    QCoro::Task<void> downloadAndPrepare(DesktopRelease release);
    QCoro::Task<int> download(QUrl url, QString destination, qint64 size, bool withCookie);
    QCoro::Task<QPair<int, QString>> runVerify(QStringList arguments);
    void finishRestart(bool failed);
    void watchRestart(QPointer<QProcess> process);
    void readResultFile(const QString& path);
    QString helperScript() const;

    void set(bool& field, bool value);
    void setStatus(const QString& status);
    void setError(std::optional<QString> error);

    Services m_services;
    Clock* m_clock;
    bool m_automatic = true;
    bool m_checking = false;
    bool m_applying = false;
    bool m_downloading = false;
    bool m_restartAbandoned = false;
    bool m_restarting = false;
    QString m_status = QStringLiteral("Updates are checked automatically.");
    std::optional<QString> m_error;
    std::optional<QDateTime> m_laterUntil;
    int m_laterTick = 0;
    std::optional<CancellationToken> m_laterExpiry;
    QPointer<QProcess> m_applyProcess; // the helper in apply mode while it runs
    std::optional<QString> m_checkResult;
    std::optional<DesktopRelease> m_readyRelease;
    std::optional<QString> m_readyArtifact;
    int m_checkCount = 0;
    int m_restartCount = 0;
};

} // namespace tolvane
