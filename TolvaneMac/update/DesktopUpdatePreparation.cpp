// The update store's preparation: the artifact address test, the download
// (cookie only to the home server, at most `size` + 1 bytes, to the cache
// folder), the app's own SHA-256 on a worker thread, the helper's
// "--verify", and the clean-up of older artifacts once the new one verified.
#include "TolvaneMac/update/DesktopUpdateStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/PrivateFiles.h"
#include "TolvaneKit/models/update/DesktopArtifactDigest.h"
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtNetwork/QNetworkReply>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

#include <memory>
#include <stdexcept>

namespace tolvane {

namespace {

// Gives scheme, host and, if the address names one, the port. QUrl::port() is -1 when no port is
// written, so nothing is added then. Without a scheme or host the result is empty, and download()
// sends no Origin header.
QString desktopUpdateOrigin(const QUrl& url)
{
    if (url.scheme().isEmpty() || url.host().isEmpty()) return {};
    QString origin = url.scheme() + QStringLiteral("://") + url.host();
    if (url.port() >= 0) origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

// Compares scheme, host and port. A port left out counts as 443 for https and 80 otherwise, so an
// https address with ":443" matches the same one without it. The answer decides whether the
// session cookie goes along.
bool desktopUpdateSameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().toLower() == b.scheme().toLower() && a.host().toLower() == b.host().toLower()
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// What a download came to: an HTTP status, or a body of the wrong length.
constexpr int kDesktopUpdateWrongLength = -1;

} // namespace

// Picks files by name alone: "Tolvane-56.zip" goes, while "Tolvane-56.zip.part" stays because its
// suffix is "part". A file that cannot be removed is logged and the loop goes on.
void DesktopUpdateStore::removeOlderArtifacts(const QString& folder, const QString& keep)
{
    QDir dir(folder);
    if (!dir.exists()) {
        Log::failure(QStringLiteral("could not list desktop update cache: ") + folder);
        return;
    }
    // Just the file name is compared, so the kept artifact has to lie in this folder.
    const QString kept = QFileInfo(keep).fileName();
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!name.startsWith(QLatin1String("Tolvane-")) || QFileInfo(name).suffix() != QLatin1String("zip")) continue;
        if (name == kept) continue;
        if (!dir.remove(name)) Log::failure(QStringLiteral("could not remove old desktop update %1: not removed").arg(name));
    }
}

// Streams the body into a ".part" file and renames it once its length is right. A 2xx result
// therefore means exactly `size` bytes at the destination; another status is returned as it came,
// and a wrong length as -1. Network and file errors are thrown.
QCoro::Task<int> DesktopUpdateStore::download(QUrl url, QString destination, qint64 size, bool withCookie)
{
    URLRequest request;
    request.url = url;
    request.method = "GET";
    request.timeoutMs = kDownloadTimeoutMs;
    request.deadlineMs = kDownloadTimeoutMs;
    if (withCookie) request.setHeader("Cookie", "cli_session=" + m_services.cookie().toUtf8());
    const QString origin = desktopUpdateOrigin(url);
    if (!origin.isEmpty()) request.setHeader("Origin", origin.toUtf8());

    // Shared with the readyRead handler, which belongs to the reply and not to this coroutine's
    // frame.
    auto file = std::make_shared<QFile>(destination + QStringLiteral(".part"));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(("could not write " + file->fileName() + ": " + file->errorString()).toStdString());
    QPointer<QNetworkReply> reply = m_services.session->start(request);
    if (!reply) throw std::runtime_error("the download session is closed");
    auto written = std::make_shared<qint64>(0);
    auto overrun = std::make_shared<bool>(false);
    auto writeFailed = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, file, written, overrun, writeFailed, size] {
        // Never more than size + 1 bytes: one byte past the size proves it wrong.
        const QByteArray chunk = reply->read(std::max<qint64>(0, size + 1 - *written));
        if (file->write(chunk) != chunk.size()) *writeFailed = true;
        *written += chunk.size();
        // With size 1000 and 990 bytes written, the read above takes at most 11; the eleventh
        // makes 1001 and ends the transfer.
        if (*written > size) {
            *overrun = true;
            // abort() also emits finished, which wakes the wait below.
            reply->abort();
        }
    });
    // A reply that has already finished does not signal again, so waiting for it would never end.
    if (!reply->isFinished()) co_await qCoro(reply.data(), &QNetworkReply::finished);
    if (!reply) throw std::runtime_error("the download ended early");
    // Bytes can still be buffered when the reply finishes; they are taken here under the same
    // limit.
    const QByteArray rest = reply->readAll();
    if (!*overrun && !rest.isEmpty()) {
        const QByteArray chunk = rest.left(size + 1 - *written);
        if (file->write(chunk) != chunk.size()) *writeFailed = true;
        *written += chunk.size();
        if (*written > size) *overrun = true;
    }
    file->close();
    // The deletion waits for the event loop and nothing below awaits, so the reply can still be
    // asked for its head and failure.
    reply->deleteLater();
    const HTTPResponseHead head = URLSession::headOf(reply);
    // Our own abort makes the reply look failed, so after an overrun that failure is passed over
    // and the length is reported instead.
    if (!*overrun) {
        if (const auto failure = URLSession::failureOf(reply)) {
            file->remove();
            throw *failure;
        }
    }
    if (*writeFailed) {
        file->remove();
        throw std::runtime_error("could not write the downloaded update");
    }
    // The status comes before the length: a 401 page has a length of its own, and the caller must
    // see the 401.
    if (head.statusCode < 200 || head.statusCode > 299) {
        file->remove();
        co_return head.statusCode;
    }
    if (*overrun || *written != size) {
        file->remove();
        co_return kDesktopUpdateWrongLength;
    }
    // QFile::rename does not overwrite, so a file left from an earlier download has to go first.
    QFile::remove(destination);
    if (!file->rename(destination))
        throw std::runtime_error(("could not keep " + destination + ": " + file->errorString()).toStdString());
    co_return head.statusCode;
}

// Runs bash with the arguments and returns the exit code with the combined output. A helper that
// crashed counts as -1, so callers need only test for non-zero. It throws when bash itself does
// not start.
QCoro::Task<QPair<int, QString>> DesktopUpdateStore::runVerify(QStringList arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QStringLiteral("/bin/bash"), arguments);
    // -1 sets no time limit, here and for the end of the process.
    auto starting = qCoro(process.get()).waitForStarted(-1);
    const bool started = co_await std::move(starting);
    if (!started) throw std::runtime_error(("the update helper did not start: " + process->errorString()).toStdString());
    auto finishing = qCoro(process.get()).waitForFinished(-1);
    co_await std::move(finishing);
    const QString output = QString::fromUtf8(process->readAll()).trimmed();
    const int status = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    co_return qMakePair(status, output);
}

// Goes through address test, download, digest and helper check, and publishes the ready pair only
// at the end, so an earlier prepared update stays usable when a stage fails. Refusals go to
// failDownload(); exceptions travel on to check(), which reports them.
QCoro::Task<void> DesktopUpdateStore::downloadAndPrepare(DesktopRelease release)
{
    QPointer<DesktopUpdateStore> self(this);
    const std::optional<QUrl> url =
        release.artifactUrl ? std::optional<QUrl>(QUrl(*release.artifactUrl, QUrl::StrictMode)) : std::nullopt;
    // Testing the optional fields here is what allows them to be dereferenced further down.
    if (!url || !EndpointContract::isTrustedDesktopArtifactURL(url, QStringLiteral("mac"), release.version)
        || !release.sha256 || !release.bundleId || !release.teamId || !release.size) {
        auto failing = failDownload(QStringLiteral("The update download location was not trusted."),
                                    QStringLiteral("artifact_url_rejected"));
        co_await std::move(failing);
        co_return;
    }
    set(m_applying, true);
    set(m_downloading, true);
    setStatus(QStringLiteral("Downloading verified update…"));
    // Clears both flags on every way out, exceptions included. The pointer is guarded because the
    // store can be destroyed during an await.
    struct ClearFlags {
        QPointer<DesktopUpdateStore> store;
        ~ClearFlags()
        {
            if (!store) return;
            store->set(store->m_applying, false);
            store->set(store->m_downloading, false);
        }
    } clear{self};

    const QString folder = m_services.cacheFolder;
    QString folderError;
    if (!PrivateFiles::makeFolder(folder, &folderError))
        throw std::runtime_error(("could not create " + folder + ": " + folderError).toStdString());
    // Build 57 becomes "Tolvane-57.zip", the name pattern that removeOlderArtifacts() looks for.
    const QString destination =
        folder + QStringLiteral("/Tolvane-") + QString::number(release.buildNumber().value_or(0)) + QStringLiteral(".zip");
    // The session cookie goes only to the home server itself.
    const bool home = desktopUpdateSameOrigin(*url, m_services.homeServer());
    auto downloading = download(*url, destination, *release.size, home);
    const int status = co_await std::move(downloading);
    // The store may be gone after an await, so no member is touched before this test.
    if (!self) co_return;
    // Only the home server was sent the cookie, so only its 401 says that the session has ended
    // and signs the user out.
    if (status == 401) {
        if (home) m_services.signOut();
        auto failing = failDownload(home ? QStringLiteral("Session expired during update download.")
                                         : QStringLiteral("The desktop update download was rejected."),
                                    QStringLiteral("download_rejected"));
        co_await std::move(failing);
        co_return;
    }
    // Also catches the -1 that download() returns for a wrong length.
    if (status < 200 || status > 299) {
        auto failing = failDownload(QStringLiteral("The desktop update download was rejected."), QStringLiteral("download_rejected"));
        co_await std::move(failing);
        co_return;
    }
    // The app's own digest, off the main thread, before the helper is asked.
    const QString expected = *release.sha256;
    // The worker gets its own copies of the strings and touches nothing of the store.
    auto hashing = QtConcurrent::run([destination, expected] { return DesktopArtifactDigest::matches(destination, expected); });
    const bool digestOk = co_await std::move(hashing);
    if (!self) co_return;
    // Looked up before the digest result is used, so a missing helper is the failure reported even
    // if the digest is wrong too.
    const QString script = helperScript();
    if (script.isEmpty()) {
        auto failing = failDownload(
            QStringLiteral("This installed Tolvane Desktop is missing its verified update helper. Reinstall once manually."),
            QStringLiteral("helper_missing"));
        co_await std::move(failing);
        co_return;
    }
    // These values stand for a wrong digest: the helper is not run on such a file, and the shared
    // failure branch below logs this text.
    int exitStatus = 1;
    QString output = QStringLiteral("SHA-256 of the downloaded file does not match the manifest");
    if (digestOk) {
        auto verifying = runVerify(helperArguments(script, destination, release, QStringLiteral("--verify")));
        const auto result = co_await std::move(verifying);
        if (!self) co_return;
        exitStatus = result.first;
        output = result.second;
    }
    if (exitStatus != 0) {
        Log::failure(QStringLiteral("desktop update verification: ") + output);
        auto failing = failDownload(QStringLiteral("The downloaded update failed SHA or app signature verification."),
                                    QStringLiteral("artifact_rejected"));
        co_await std::move(failing);
        co_return;
    }
    // Later was pressed for what was shown then, so a different version lifts it. With nothing
    // ready before, the empty version differs from the new one and lifts it as well.
    const std::optional<QString> readyVersion = m_readyRelease ? m_readyRelease->version : std::nullopt;
    if (readyVersion != release.version && m_laterUntil) m_laterUntil.reset();
    // Set together with no await between them, because restartNow() needs both.
    m_readyArtifact = destination;
    m_readyRelease = release;
    // Older artifacts go only now that the new one verified.
    removeOlderArtifacts(folder, destination);
    Q_EMIT changed();
    setStatus(QStringLiteral("Update ready — Restart"));
    // audit() catches a failed report itself, so it cannot turn a prepared update into a failed
    // check.
    auto auditing = audit(QStringLiteral("update_ready"));
    co_await std::move(auditing);
}

} // namespace tolvane
