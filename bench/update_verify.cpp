// The desktop update's verification costs.
// - BM_StreamedArtifactDigest: the update store's whole digest step for a
//   200 MB artifact on disk: the streamed SHA-256 on a worker thread while the
//   main thread runs its event loop with a 1 ms timer; counter `maxStallMs`,
//   the longest gap between two timer ticks (goal: under 16 ms), measured.
//   Against BM_InMemoryDigest, one OpenSSL EVP_Digest SHA-256 over the same
//   bytes already in memory (goal: the ratio within 1.2).
// - BM_VerifyManifestSignature: forming one manifest's canonical payload and
//   verifying its Ed25519 signature (goal: at most 1 ms).
#include "TolvaneKit/models/update/DesktopArtifactDigest.h"
#include "TolvaneKit/models/update/DesktopReleaseSignature.h"
#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFutureWatcher>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <openssl/evp.h>

#include <algorithm>

namespace {

using namespace tolvane;

// Divisible by 4, which the fixture needs: it fills the buffer as 50,000,000 `quint32` values, and
// a remainder would leave the last bytes unset. Both digest benchmarks also report their
// throughput from this number.
constexpr qint64 kUpdateVerifyBytes = 200LL * 1000 * 1000;

// The same random bytes held on disk and in memory, so that both digest benchmarks hash identical
// input. The file lies inside `dir`, which deletes it when this object is destroyed.
struct UpdateVerifyArtifact {
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
    QString digest;

    UpdateVerifyArtifact()
    {
        bytes.resize(kUpdateVerifyBytes);
        // A fixed seed gives the same bytes, and so the same digest, on each run.
        QRandomGenerator generator(42);
        generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        path = dir.path() + QStringLiteral("/Tolvane-313.zip");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        // Closing flushes what QFile still buffers, so a later reader of `path` finds the whole
        // file.
        f.close();
        digest = DesktopArtifactDigest::sha256OfBytes(bytes);
    }
};

UpdateVerifyArtifact& updateVerifyArtifact()
{
    // Built on the first call and kept until exit. The benchmarks call this before their timed
    // loops, so writing and hashing the 200 MB is not measured.
    static UpdateVerifyArtifact artifact;
    return artifact;
}

void BM_StreamedArtifactDigest(benchmark::State& state)
{
    UpdateVerifyArtifact& a = updateVerifyArtifact();
    double worstStall = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QFutureWatcher<bool> watcher;
        // Connected before `setFuture`, so a digest that finishes quickly cannot be missed. The
        // watcher delivers `finished` through this thread's event loop, hence once `exec` is
        // running.
        QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
        QElapsedTimer gap;
        double maxGap = 0;
        QTimer tick;
        tick.setInterval(1);
        // Runs on the main thread between other events, so a blocked event loop shows as a long
        // gap: 2,500,000 ns counts as 2.5 ms. The first gap is measured from `gap.start()`. The
        // captured locals are declared before `tick` and so outlive it.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            maxGap = std::max(maxGap, gap.nsecsElapsed() / 1e6);
            gap.restart();
        });
        // The worker's lambda captures these copies by value and shares no reference with this
        // thread.
        const QString path = a.path;
        const QString expected = a.digest;
        gap.start();
        tick.start();
        watcher.setFuture(QtConcurrent::run([path, expected] { return DesktopArtifactDigest::matches(path, expected); }));
        loop.exec();
        tick.stop();
        // The loop has quit on `finished`, so `result()` returns at once instead of blocking.
        if (!watcher.result()) state.SkipWithError("digest mismatch");
        worstStall = std::max(worstStall, maxGap);
    }
    // The worst gap over the iterations of this run, not an average, so one long stall is enough
    // to show.
    state.counters["maxStallMs"] = worstStall;
    state.SetBytesProcessed(state.iterations() * kUpdateVerifyBytes);
}

void BM_InMemoryDigest(benchmark::State& state)
{
    UpdateVerifyArtifact& a = updateVerifyArtifact();
    for (auto _ : state) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(a.bytes.constData(), size_t(a.bytes.size()), digest, &length, EVP_sha256(), nullptr);
        // Keeps the optimizer from treating the digest as an unused result.
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * kUpdateVerifyBytes);
}

// The development key (Ed25519 seed) signs the manifest the benchmark verifies.
constexpr const char* kUpdateVerifySeed = "s0lESjL3Hauc1a9Heex3HLtNxma22guVnOteDKgVl28=";

// Signs once during setup, then times decoding the signature, forming the payload and verifying.
// The payload was signed before `r.signature` was set, so verification succeeds only if setting
// that field leaves the canonical payload unchanged.
void BM_VerifyManifestSignature(benchmark::State& state)
{
    DesktopRelease r;
    r.ok = r.published = true;
    r.platform = QStringLiteral("mac");
    r.version = QStringLiteral("1.5.0+313");
    r.artifactUrl = QStringLiteral("https://app.tolvane.com/api/home/desktop-release/artifact?platform=mac&version=1.5.0%2B313");
    // Builds the shared artifact even when this benchmark runs alone; its digest is the one being
    // signed.
    r.sha256 = updateVerifyArtifact().digest;
    r.bundleId = QStringLiteral("com.drovanix.tolvane.desktop");
    r.teamId = QStringLiteral("DRVX7T4L2Q");
    r.signing = QStringLiteral("Tolvane Ed25519 release signature");
    r.size = kUpdateVerifyBytes;
    r.publishedAt = QStringLiteral("2026-12-18T09:30:00.000Z");
    const QByteArray seed = QByteArray::fromBase64(kUpdateVerifySeed);
    EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                                 reinterpret_cast<const unsigned char*>(seed.constData()), 32);
    unsigned char raw[32];
    size_t rawLength = 32;
    EVP_PKEY_get_raw_public_key(key, raw, &rawLength);
    // Copies the raw key, so `key` can be freed before the loop.
    const QByteArray publicKey(reinterpret_cast<const char*>(raw), 32);
    const QByteArray payload = *DesktopReleaseSignature::canonicalPayload(r);
    QByteArray signature(64, '\0');
    size_t length = 64;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 takes no separate digest, hence the null type, and signs the whole message in one
    // call without updates.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(payload.constData()), size_t(payload.size()));
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    r.signature = QString::fromLatin1(signature.toBase64());
    int verified = 0;
    for (auto _ : state) {
        const auto bytes = DesktopReleaseSignature::decodeSignature(*r.signature);
        const auto message = DesktopReleaseSignature::canonicalPayload(r);
        verified += DesktopReleaseSignature::verifyEd25519(*message, *bytes, publicKey) ? 1 : 0;
    }
    // One failed verification is enough: 999 successes in 1000 iterations report the error.
    if (verified != int(state.iterations())) state.SkipWithError("the signature did not verify");
    state.counters["verified"] = verified;
}

} // namespace

// Wall-clock time is needed because the hashing runs on a worker thread, which the main thread's
// CPU time would leave out. The in-memory run uses the same clock to stay comparable.
BENCHMARK(BM_StreamedArtifactDigest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InMemoryDigest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VerifyManifestSignature)->Unit(benchmark::kMicrosecond);
TOLVANE_BENCH_RATIO(BM_StreamedArtifactDigest, BM_InMemoryDigest);
