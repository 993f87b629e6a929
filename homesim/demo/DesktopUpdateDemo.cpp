/*
 * Plays the release server of the desktop's updates: it builds a small zip for a version,
 * describes it in a signed manifest and serves its bytes. One shared state holds the finished
 * builds and the two switches, "offer" for the manifest and "artifact" for the download, which a
 * control route sets. The manifest has to be requested first, because it triggers the build and
 * the download route serves only versions already built. Two further routes answer error summaries
 * and groups from fixtures.
 */
#include "homesim/demo/DesktopUpdateDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>

#include <openssl/evp.h>

#include <memory>

namespace tolvane::homesim {

namespace {

// The development release key (Ed25519 seed, base64). Its public half is the
// debug builds' TOLVANE_DEV_RELEASE_PUBLIC_KEY.
constexpr const char* kDesktopUpdateDevSeed = "s0lESjL3Hauc1a9Heex3HLtNxma22guVnOteDKgVl28=";

QByteArray desktopUpdateJsonString(const QString& value)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray out("\"");
    for (const char c : value.toUtf8()) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative, pass
        // the "< 0x20" test and index outside the hex table.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\b') out += "\\b";
        else if (c == '\f') out += "\\f";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (u < 0x20) out += QByteArray("\\u00") + hex[u >> 4] + hex[u & 0xF];
        else out += c;
    }
    return out + '"';
}

// Shared by the release, artifact and offer handlers, and lives as long as they hold it.
struct DesktopUpdateDemoState {
    // What the manifest route offers: "next", "current", "tampered" or "unpublished".
    QString offer = QStringLiteral("next");
    // How the download behaves: "ok", "401", "404" or "short". It does not affect the manifest.
    QString artifact = QStringLiteral("ok");
    // Created at the first build. QTemporaryDir deletes the folder when it is destroyed, so the
    // zips last as long as this state.
    std::unique_ptr<QTemporaryDir> folder;
    QHash<QString, DesktopUpdateArtifact> built; // by version

    // Builds a version once and then reuses it. A rebuilt zip would carry new file times and so
    // another hash, and a manifest handed out earlier would no longer match the download. The
    // returned reference points into the hash table, so use it before another version is inserted.
    const DesktopUpdateArtifact& artifactFor(const QString& version)
    {
        if (!folder) folder = std::make_unique<QTemporaryDir>();
        auto it = built.find(version);
        if (it == built.end())
            it = built.insert(version, DesktopUpdateDemo::buildArtifact(
                                           folder->path() + QLatin1Char('/') + version, version,
                                           QString::fromLatin1(DesktopUpdateDemo::bundleId),
                                           QString::fromLatin1(DesktopUpdateDemo::teamId)));
        return *it;
    }
};

// Any offer but "current" means the newer version, so "tampered" looks like a real update.
// "unpublished" does not get here, as the manifest route answers it first.
QString desktopUpdateVersionOf(const QString& offer)
{
    return offer == QLatin1String("current") ? QStringLiteral("1.4.0+312") : QStringLiteral("1.5.0+313");
}

QJsonObject desktopUpdateErrorsFixture(const QString& name)
{
    return DemoFleet::fixture(QStringLiteral("errors/") + name);
}

} // namespace

// Lays out a tree with release.json and a program, zips it, and returns the zip's path, SHA-256
// and size. A failed step returns an empty artifact, so callers test for an empty path.
DesktopUpdateArtifact DesktopUpdateDemo::buildArtifact(const QString& folder, const QString& version,
                                                       const QString& bundle, const QString& team)
{
    // The part after the last "+": "1.5.0+313" gives "313" and the file name Tolvane-313.zip.
    // Without a "+" the whole version is used.
    const QString build = version.section(QLatin1Char('+'), -1);
    QDir().mkpath(folder + QStringLiteral("/tree"));
    const QString tree = folder + QStringLiteral("/tree");
    QFile release(tree + QStringLiteral("/release.json"));
    if (!release.open(QIODevice::WriteOnly)) return {};
    release.write(QJsonDocument(QJsonObject{{QStringLiteral("bundleId"), bundle},
                                            {QStringLiteral("teamId"), team},
                                            {QStringLiteral("version"), version},
                                            {QStringLiteral("binary"), QStringLiteral("tolvane-desktop")}})
                      .toJson());
    // Closing flushes the buffered text to disk; the separate zip process could otherwise read an
    // incomplete file.
    release.close();
    // The system's "true" serves as the program: a real executable that does nothing and exits
    // with 0.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("true"));
    // QFile::copy refuses to overwrite, so a copy left in the folder would make the next step
    // fail.
    QFile::remove(tree + QStringLiteral("/tolvane-desktop"));
    if (program.isEmpty() || !QFile::copy(program, tree + QStringLiteral("/tolvane-desktop"))) return {};
    const QString zipPath = folder + QStringLiteral("/Tolvane-") + build + QStringLiteral(".zip");
    QFile::remove(zipPath); // zip would add to an archive already there
    QProcess zip;
    // Running inside the tree with "." keeps the entry names relative, so release.json sits at the
    // top of the archive. The zip itself is written outside the tree and cannot end up in itself.
    zip.setWorkingDirectory(tree);
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-X"), QStringLiteral("-r"), zipPath,
                                      QStringLiteral(".")});
    // Blocks the caller for up to 30 seconds. A zip program that is not installed also ends here,
    // because waitForFinished returns false when the process did not start.
    if (!zip.waitForFinished(30000) || zip.exitStatus() != QProcess::NormalExit || zip.exitCode() != 0) return {};
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return DesktopUpdateArtifact{zipPath, QString::fromLatin1(hash.result().toHex()), file.size()};
}

// The exact bytes the signature covers: nine members in alphabetical order, without spaces. "ok",
// "published" and "signature" stay out, so changing those does not affect the check. Any change of
// order, escaping or member set here must be matched by whoever verifies it. A missing text is
// written as "" and a missing size as 0.
QByteArray DesktopUpdateDemo::canonicalPayload(const QJsonObject& m)
{
    const auto s = [&m](const char* key) { return desktopUpdateJsonString(m.value(QLatin1String(key)).toString()); };
    // The size is printed as a plain integer, so 20480 stays 20480 and does not depend on how a
    // JSON writer formats numbers.
    return "{\"artifactUrl\":" + s("artifactUrl") + ",\"bundleId\":" + s("bundleId") + ",\"platform\":" + s("platform")
        + ",\"publishedAt\":" + s("publishedAt") + ",\"sha256\":" + s("sha256") + ",\"signing\":" + s("signing")
        + ",\"size\":" + QByteArray::number(m.value(QStringLiteral("size")).toInteger()) + ",\"teamId\":" + s("teamId")
        + ",\"version\":" + s("version") + "}";
}

// Returns the Ed25519 signature in base64, 88 characters for its 64 bytes, or an empty string if a
// step fails.
QString DesktopUpdateDemo::signWithDevelopmentKey(const QByteArray& payload)
{
    const QByteArray seed = QByteArray::fromBase64(kDesktopUpdateDevSeed);
    // OpenSSL reads 32 bytes from this pointer, so the decoded seed must be that long.
    EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                                 reinterpret_cast<const unsigned char*>(seed.constData()), 32);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    size_t length = 64;
    // The digest argument has to be null, because Ed25519 does its own hashing, and the payload is
    // signed in a single call. The chain stops at the first failure, and both free calls below
    // accept null, so cleanup needs no branches.
    const bool ok = key && ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1
        && EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                          reinterpret_cast<const unsigned char*>(payload.constData()), size_t(payload.size()))
            == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok ? QString::fromLatin1(signature.toBase64()) : QString();
}

QJsonObject DesktopUpdateDemo::signedManifest(const QString& origin, const QString& version,
                                              const DesktopUpdateArtifact& artifact)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("platform"), QStringLiteral("mac"));
    // A bare "+" in a query is commonly read as a space, and QUrlQuery does not encode it by
    // itself. "1.5.0+313" therefore goes out as version=1.5.0%2B313, and the download route can
    // find the version under its real name.
    query.addQueryItem(QStringLiteral("version"), QString(version).replace(QLatin1Char('+'), QStringLiteral("%2B")));
    QJsonObject m{{QStringLiteral("ok"), true},
                  {QStringLiteral("published"), true},
                  {QStringLiteral("platform"), QStringLiteral("mac")},
                  {QStringLiteral("version"), version},
                  {QStringLiteral("artifactUrl"), origin + QStringLiteral("/api/home/desktop-release/artifact?")
                                                     + query.toString(QUrl::FullyEncoded)},
                  {QStringLiteral("sha256"), artifact.sha256},
                  {QStringLiteral("bundleId"), QString::fromLatin1(bundleId)},
                  {QStringLiteral("teamId"), QString::fromLatin1(teamId)},
                  {QStringLiteral("signing"), QString::fromLatin1(signing)},
                  {QStringLiteral("size"), artifact.size},
                  {QStringLiteral("publishedAt"), QStringLiteral("2026-12-18T09:30:00.000Z")}};
    // Comes last, because the payload is read from the finished members; a covered member changed
    // after this line breaks the signature.
    m.insert(QStringLiteral("signature"), signWithDevelopmentKey(canonicalPayload(m)));
    return m;
}

void installDesktopUpdateDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    auto state = std::make_shared<DesktopUpdateDemoState>();
    HomeServer* host = &server;
    server.route("GET", QStringLiteral("/api/home/desktop-release"), signedIn([state, host](const SimRequest&) {
                     // Answered before any build, so this offer needs no zip program.
                     if (state->offer == QLatin1String("unpublished"))
                         return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                              {QStringLiteral("published"), false},
                                                              {QStringLiteral("platform"), QStringLiteral("mac")},
                                                              {QStringLiteral("message"),
                                                               QStringLiteral("No desktop release is published yet.")}});
                     const QString version = desktopUpdateVersionOf(state->offer);
                     const DesktopUpdateArtifact& artifact = state->artifactFor(version);
                     if (artifact.path.isEmpty()) return SimResponse::error(500, QStringLiteral("artifact build failed"));
                     // The slash is stripped because the path appended to the origin starts with
                     // one. The address is read on each request, not at install.
                     QString origin = host->baseUrl().toString(QUrl::StripTrailingSlash);
                     QJsonObject m = DesktopUpdateDemo::signedManifest(origin, version, artifact);
                     // Swapped after signing, so the signature still belongs to the real hash: a
                     // client can notice it from the signature or from the downloaded bytes.
                     if (state->offer == QLatin1String("tampered"))
                         m.insert(QStringLiteral("sha256"), QString(64, QLatin1Char('0')));
                     return SimResponse::json(m);
                 }));
    server.route("GET", QStringLiteral("/api/home/desktop-release/artifact"),
                 signedIn([state](const SimRequest& request) {
                     // Simulates a session lost between manifest and download; the check comes
                     // first, so it applies to any query.
                     if (state->artifact == QLatin1String("401")) return SimResponse::error(401, QStringLiteral("signed out"));
                     const QString version = request.queryValue(QStringLiteral("version"));
                     // A version stays available once built, even if the offer has changed since,
                     // so a client can finish a download it began under the earlier offer.
                     if (request.queryValue(QStringLiteral("platform")) != QLatin1String("mac")
                         || state->artifact == QLatin1String("404") || !state->built.contains(version))
                         return SimResponse::error(404, QStringLiteral("no such artifact"));
                     QFile file(state->built.value(version).path);
                     if (!file.open(QIODevice::ReadOnly)) return SimResponse::error(500, QStringLiteral("artifact unreadable"));
                     QByteArray body = file.readAll();
                     // Drops the last byte while the manifest still names the full size and hash,
                     // which gives the client a truncated download to detect.
                     if (state->artifact == QLatin1String("short")) body.chop(1);
                     return SimResponse::text(body, 200, "application/zip");
                 }));
    server.route("POST", QStringLiteral("/api/homesim/desktop-release/offer"), [state](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        static const QStringList offers{QStringLiteral("next"), QStringLiteral("current"), QStringLiteral("tampered"),
                                        QStringLiteral("unpublished")};
        static const QStringList artifacts{QStringLiteral("ok"), QStringLiteral("401"), QStringLiteral("404"),
                                           QStringLiteral("short")};
        // A member left out, or not a text, keeps its current value: {"artifact":"short"} changes
        // the download and leaves the offer alone. Both values are checked before either is
        // stored, so a 400 changes nothing.
        const QString offer = body.value(QStringLiteral("offer")).toString(state->offer);
        const QString artifact = body.value(QStringLiteral("artifact")).toString(state->artifact);
        if (!offers.contains(offer) || !artifacts.contains(artifact))
            return SimResponse::error(400, QStringLiteral("unknown offer"));
        state->offer = offer;
        state->artifact = artifact;
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    });
    server.route("GET", QStringLiteral("/api/home/errors/summary"), signedIn([](const SimRequest&) {
                     return SimResponse::json(desktopUpdateErrorsFixture(QStringLiteral("summary")));
                 }));
    server.route("GET", QStringLiteral("/api/home/errors/groups"), signedIn([](const SimRequest& request) {
                     const QString app = request.queryValue(QStringLiteral("app"));
                     const QJsonObject all = desktopUpdateErrorsFixture(QStringLiteral("groups"));
                     const QJsonValue groups = all.value(app);
                     // The fixture maps app names to objects. An unknown or missing "app" yields
                     // an undefined value and ends in the 404.
                     if (!groups.isObject())
                         return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                                              {QStringLiteral("error"), QStringLiteral("Unknown app.")}},
                                                  404);
                     QJsonObject answer = groups.toObject();
                     // Added to a copy of the fixture's group, replacing members of the same name
                     // if it has them.
                     answer.insert(QStringLiteral("ok"), true);
                     answer.insert(QStringLiteral("app"), app);
                     return SimResponse::json(answer);
                 }));
}

} // namespace tolvane::homesim
