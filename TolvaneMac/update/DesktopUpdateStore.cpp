// The update store's state: construction and defaults, the result file of
// the previous update, checks and their failures, the banner state and Later.
#include "TolvaneMac/update/DesktopUpdateStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/update/DesktopReleaseSignature.h"
#include "TolvaneKit/platform/BundleInfo.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/services/DesktopReleaseAPI.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>

#include <unistd.h>

namespace tolvane {

namespace {

// Reads the build number from the bundle. Only a string that is a whole number counts: "57" gives
// 57, while "57b", a missing value or another type gives 0, which makes every positive published
// build newer.
qint64 desktopUpdateRunningBuild()
{
    const QVariant v = BundleInfo::main().value(QString::fromLatin1(BundleInfo::kBuildVersionKey));
    if (v.typeId() != QMetaType::QString) return 0;
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok, 10);
    return ok ? n : 0;
}

// An empty result tells the callers that there is no helper, and they fail with "helper_missing".
QString desktopUpdateHelperBesideProgram()
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString script = dir + QStringLiteral("/apply-desktop-release.sh");
    // An install the user cannot write cannot be replaced: no helper then.
    if (!QFileInfo::exists(script) || ::access(QFile::encodeName(dir).constData(), W_OK) != 0) return {};
    return script;
}

} // namespace

DesktopUpdateStore::DesktopUpdateStore()
    : DesktopUpdateStore(Services{})
{
}

// Fills in each service left empty, so the other methods can call them without testing. The result
// file comes last, since a failed previous update sets the first error and status.
DesktopUpdateStore::DesktopUpdateStore(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_clock(m_services.clock ? m_services.clock : Clock::system())
{
    Services& s = m_services;
    if (!s.fetchRelease) s.fetchRelease = [] { return FleetAPI::desktopRelease(); };
    if (!s.audit) s.audit = [](QString stage) { return FleetAPI::desktopUpdateAudit(stage); };
    if (s.cacheFolder.isEmpty()) s.cacheFolder = defaultCacheFolder();
    if (!s.helperScript) s.helperScript = &desktopUpdateHelperBesideProgram;
    if (!s.runningBuild) s.runningBuild = &desktopUpdateRunningBuild;
    if (!s.requestQuit) s.requestQuit = [] { QCoreApplication::quit(); };
    if (!s.cookie) s.cookie = [] { return FleetAPI::cookie(/*allowReconnect=*/false); };
    if (!s.signOut) s.signOut = [] { FleetAPI::clearSession(); };
    if (!s.homeServer) s.homeServer = [] { return FleetAPI::makeClient(false).baseURL(); };
    if (!s.session) s.session = FleetAPI::networkSession();
    if (!s.processId) s.processId = qint64(::getpid());

    // Absent, or anything but a boolean: on.
    m_automatic = Preferences().boolean(QString::fromLatin1(automaticKey), true);
    // An empty path given on purpose reads nothing; a path not given means the default file.
    readResultFile(s.resultFile ? *s.resultFile : defaultResultFile());
}

namespace {

/// The helpers let go at quit, held to the process's end (never destroyed,
/// so they keep running; held, so nothing counts them as lost).
QList<QProcess*>& desktopUpdateHelpersLetGo()
{
    static auto* helpers = new QList<QProcess*>;
    return *helpers;
}

} // namespace

DesktopUpdateStore::~DesktopUpdateStore()
{
    if (m_laterExpiry) m_laterExpiry->cancel();
    // The app is quitting for the update: a QProcess kills its process when
    // it is destroyed, so the running helper's object is let go instead and
    // the helper outlives this process to install the update.
    if (m_applyProcess && m_applyProcess->state() != QProcess::NotRunning) {
        // The handler leads to finishRestart(), which must not run on a store that is being
        // destroyed.
        m_applyProcess->disconnect(this);
        // As a child, the process object would be deleted together with the store right after this
        // body.
        m_applyProcess->setParent(nullptr);
        desktopUpdateHelpersLetGo().append(m_applyProcess.data());
        m_applyProcess.clear();
    }
}

QString DesktopUpdateStore::defaultCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/TolvaneDesktopUpdate");
}

QString DesktopUpdateStore::defaultResultFile()
{
    return defaultCacheFolder() + QStringLiteral("/update-result.json");
}

// Signals real changes only. Listeners run inside the emit, so they see the state as it stands
// between two steps of the caller.
void DesktopUpdateStore::set(bool& field, bool value)
{
    if (field == value) return;
    field = value;
    Q_EMIT changed();
}

void DesktopUpdateStore::setStatus(const QString& status)
{
    if (m_status == status) return;
    m_status = status;
    Q_EMIT changed();
}

void DesktopUpdateStore::setError(std::optional<QString> error)
{
    if (m_error == error) return;
    m_error = std::move(error);
    Q_EMIT changed();
}

// The preference is stored before the signal goes out, so a listener that reads it finds the new
// value.
void DesktopUpdateStore::setAutomaticUpdates(bool on)
{
    Preferences prefs;
    prefs.setValue(QString::fromLatin1(automaticKey), on);
    prefs.sync();
    set(m_automatic, on);
}

// Reports the previous update's failure once: the file is deleted after reading, whatever it held.
// A file that cannot be opened stays and is reported again at the next start. Members are set
// directly, without signals, because this runs in the constructor before anything can connect.
void DesktopUpdateStore::readResultFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    QFile file(path);
    QString failure;
    if (!file.open(QIODevice::ReadOnly)) {
        failure = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        file.close();
        QJsonParseError parse;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
        if (parse.error != QJsonParseError::NoError) {
            failure = parse.errorString();
        } else if (doc.isObject() && !doc.object().isEmpty() && doc.object().value(QStringLiteral("ok")) == QJsonValue(false)) {
            // Reached only for an explicit false: {"ok": false, "error": "disk full"} shows "disk
            // full", while a missing "ok" is no failure.
            const QJsonValue text = doc.object().value(QStringLiteral("error"));
            m_error = text.isString() ? text.toString() : QStringLiteral("The previous desktop update failed.");
            m_status = QStringLiteral("Desktop update needs attention.");
            Log::failure(*m_error);
        }
        // A parse failure keeps its own text; the failed deletion is named only when nothing else
        // went wrong.
        if (!QFile::remove(path) && failure.isEmpty()) failure = QStringLiteral("the file could not be deleted");
    }
    if (!failure.isEmpty()) {
        m_error = QStringLiteral("Could not read desktop update result — ") + failure;
        Log::failure(*m_error);
    }
}

// Asked anew each time, so the default looks at the file and the folder's write permission at the
// moment of use.
QString DesktopUpdateStore::helperScript() const
{
    return m_services.helperScript();
}

// The helper reads its arguments by position: artifact, digest, bundle id, team id, mode. Both
// callers have checked the optional fields before, so the empty fallbacks do not come into play
// there.
QStringList DesktopUpdateStore::helperArguments(const QString& script, const QString& artifact,
                                                const DesktopRelease& release, const QString& mode)
{
    return {script, artifact, release.sha256.value_or(QString()), release.bundleId.value_or(QString()),
            release.teamId.value_or(QString()), mode};
}

// Sends one audit stage and logs a failure instead of passing it on, so callers can await it
// without handling errors.
QCoro::Task<void> DesktopUpdateStore::audit(QString stage)
{
    QPointer<DesktopUpdateStore> self(this);
    // A local copy keeps the callable alive while its task runs, even if the store goes away
    // meanwhile.
    auto sink = m_services.audit;
    try {
        auto sending = sink(stage);
        co_await std::move(sending);
    } catch (const std::exception& e) {
        Log::failure(QStringLiteral("desktop update audit failed: ") + QString::fromUtf8(e.what()));
    }
    (void)self;
}

QCoro::Task<void> DesktopUpdateStore::fail(QString message, QString stage)
{
    QPointer<DesktopUpdateStore> self(this);
    // Shown before the report is awaited, so a slow network does not hold back the message.
    setError(message);
    setStatus(QStringLiteral("Desktop update needs attention."));
    // Calls the sink directly and not through audit(), which would swallow the error text needed
    // below.
    auto sink = m_services.audit;
    std::optional<QString> auditFailure;
    try {
        auto sending = sink(stage);
        co_await std::move(sending);
    } catch (const std::exception& e) {
        auditFailure = QString::fromUtf8(e.what());
    }
    if (!self) co_return;
    if (auditFailure) setError(message + QStringLiteral(" Diagnostic logging failed: ") + *auditFailure);
    Log::failure(m_error.value_or(message));
}

// With an update already prepared, a failure goes to the log and the audit but not to the banner.
// If build 57 is ready and the download of 58 fails, the user can still restart into 57; with
// nothing ready it becomes a visible error.
QCoro::Task<void> DesktopUpdateStore::failDownload(QString message, QString stage)
{
    if (updateReady()) {
        setStatus(QStringLiteral("Update ready — Restart"));
        Log::failure(QStringLiteral("desktop update: ") + message + QStringLiteral(" (keeping the prepared update)"));
        auto auditing = audit(stage);
        co_await std::move(auditing);
        co_return;
    }
    auto failing = fail(message, stage);
    co_await std::move(failing);
}

// Fetches the manifest, tests its signature, compares build numbers and prepares a newer build.
// Standard exceptions end here as a "check_failed" failure, and the checking flag stays set until
// that has been shown and reported.
QCoro::Task<void> DesktopUpdateStore::check()
{
    // Nothing is awaited between this test and setting the flag, so two calls cannot both get
    // through.
    if (m_checking || m_applying) co_return;
    QPointer<DesktopUpdateStore> self(this);
    ++m_checkCount;
    set(m_checking, true);
    setStatus(QStringLiteral("Checking for a verified desktop update…"));
    std::optional<QString> thrown;
    try {
        auto fetching = m_services.fetchRelease();
        const DesktopRelease release = co_await std::move(fetching);
        if (!self) co_return;
        if (!release.published) {
            setStatus(release.message.value_or(QStringLiteral("Tolvane Desktop is up to date.")));
        } else if (!DesktopReleaseSignature::isTrusted(release)) {
            auto failing = failDownload(QStringLiteral("The server release manifest was incomplete or unverified."),
                                        QStringLiteral("manifest_rejected"));
            co_await std::move(failing);
        } else {
            // Relies on a manifest that passed the signature test having a build number.
            const qint64 candidate = *release.buildNumber();
            const qint64 running = m_services.runningBuild();
            const std::optional<qint64> ready = m_readyRelease ? m_readyRelease->buildNumber() : std::nullopt;
            // With build 50 running and 57 ready, a published 57 or 56 keeps the prepared one. A
            // published 58 exceeds the larger of the two and is downloaded. With nothing ready, a
            // published 50 means up to date.
            if (ready && *ready >= candidate) {
                setStatus(QStringLiteral("Update ready — Restart"));
            } else if (std::max(running, ready.value_or(0)) < candidate) {
                setStatus(QStringLiteral("Verified desktop update ") + release.version.value_or(QString())
                          + QStringLiteral(" is ready."));
                auto preparing = downloadAndPrepare(release);
                co_await std::move(preparing);
            } else {
                setStatus(QStringLiteral("Tolvane Desktop is up to date (build ") + QString::number(running)
                          + QStringLiteral(")."));
            }
        }
    } catch (const std::exception& e) {
        // Only the text is kept, because C++ does not allow co_await inside a catch block.
        thrown = QString::fromUtf8(e.what());
    }
    if (!self) co_return;
    if (thrown) {
        auto failing = failDownload(QStringLiteral("Could not check for a desktop update — ") + *thrown,
                                    QStringLiteral("check_failed"));
        co_await std::move(failing);
        if (!self) co_return;
    }
    set(m_checking, false);
}

// The check the user asks for. It clears the old error and result first, then turns the final
// status into the banner's check line.
QCoro::Task<void> DesktopUpdateStore::checkNow()
{
    QPointer<DesktopUpdateStore> self(this);
    setError(std::nullopt);
    if (m_checkResult) {
        m_checkResult.reset();
        Q_EMIT changed();
    }
    auto checking = check();
    co_await std::move(checking);
    if (!self) co_return;
    // A ready update or an error has a card of its own, so the status line is kept for the
    // remaining outcomes.
    if (!updateReady() && !m_error) {
        m_checkResult = m_status;
        Q_EMIT changed();
    }
}

// The automatic check stores no check result, so an app that is up to date shows nothing.
QCoro::Task<void> DesktopUpdateStore::checkAndApplyIfEnabled()
{
    if (!m_automatic || m_checking || m_applying) co_return;
    // Clearing the error here would turn a failed restart's card back into a plain ready one
    // before the user has dealt with it.
    if (m_error && updateReady()) co_return;
    setError(std::nullopt);
    auto checking = check();
    co_await std::move(checking);
}

void DesktopUpdateStore::dismissCheckResult()
{
    if (!m_checkResult) return;
    m_checkResult.reset();
    Q_EMIT changed();
}

// Restarting comes first, then an error, then a ready update. Later hides the last two, never a
// restart in progress.
DesktopUpdateBannerState DesktopUpdateStore::bannerState() const
{
    if (m_restarting) return DesktopUpdateBannerState::restarting();
    const bool deferred = m_laterUntil && *m_laterUntil > m_clock->now();
    if (m_error) return deferred ? DesktopUpdateBannerState::hidden() : DesktopUpdateBannerState::failed(*m_error);
    if (updateReady() && !deferred)
        return DesktopUpdateBannerState::ready(m_readyRelease->version.value_or(QStringLiteral("update")));
    return DesktopUpdateBannerState::hidden();
}

// Hides the card until a deadline. bannerState() compares the time only when asked, so a task has
// to emit changed once the deadline passes.
void DesktopUpdateStore::later()
{
    m_laterUntil = m_clock->now().addSecs(kLaterSeconds);
    // Pressing Later again moves the deadline; the old task is cancelled so that a single one
    // remains.
    if (m_laterExpiry) m_laterExpiry->cancel();
    Q_EMIT changed();
    Clock* clock = m_clock;
    QPointer<DesktopUpdateStore> self(this);
    m_laterExpiry = OwnedTask::start(this, QStringLiteral("update later"), [clock, self](CancellationToken token) -> QCoro::Task<void> {
        // The sleep counts running time; the deadline is wall time, so wake at
        // least every minute and compare.
        for (;;) {
            // A restart, "Try again" or a newly prepared version has lifted Later already, so
            // there is nothing to wake for.
            if (!self || !self->m_laterUntil) co_return;
            const qint64 left = self->m_clock->now().msecsTo(*self->m_laterUntil);
            if (left <= 0) break;
            // With 90 seconds left it sleeps 60, compares again, then sleeps 30.
            auto sleeping = clock->sleepFor(std::min<qint64>(left, 60'000), token);
            co_await std::move(sleeping);
            // Leaves the task on cancellation, so a replaced Later does not signal.
            token.throwIfCancelled();
        }
        if (!self) co_return;
        ++self->m_laterTick;
        Q_EMIT self->changed();
    });
}

// Repeats whichever step failed. After a helper that did not start, the prepared update is still
// there and the restart is tried again; after a changed artifact it was dropped, so a new check
// runs.
QCoro::Task<void> DesktopUpdateStore::tryAgain()
{
    const bool ready = updateReady();
    setError(std::nullopt);
    // Lifted so that a new failure or a ready update shows at once.
    if (m_laterUntil) {
        m_laterUntil.reset();
        Q_EMIT changed();
    }
    if (ready) {
        auto restarting = restartNow();
        co_await std::move(restarting);
    } else {
        auto checking = checkNow();
        co_await std::move(checking);
    }
}

} // namespace tolvane
