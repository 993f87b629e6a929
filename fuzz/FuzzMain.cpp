// tolvane-fuzz: feeds mutated and random inputs to every decoder family of the
// kit and reports, per family, how many inputs ran, how many were slow and
// whether any broke a rule. Built with the sanitizers (the "sanitize" preset),
// a memory fault or undefined behaviour aborts the run with its report; the
// input being processed is then written to fuzz-crash-<family>.bin.
//
//   tolvane-fuzz [--inputs N] [--seed S] [--time-limit SECONDS] [--slow-ms MS]
//
// N inputs in all, shared round-robin between the families. Before the run
// every decoder must accept at least one seed (a missing one is a finding);
// after it, each family says how many inputs it accepted, and the decoders
// that never accepted an input are named.
#include "fuzz/Families.h"
#include "fuzz/Mutator.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// The sanitizer runtime is linked only into sanitized builds.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define TOLVANE_FUZZ_HAS_SANITIZER_API 1
#endif

namespace {

using namespace tolvane::fuzz;

// The input being processed, for the crash handlers (plain pointers: they run
// in a signal handler or the sanitizer's death callback).
const char* g_currentFamily = nullptr;
const char* g_currentData = nullptr;
qsizetype g_currentSize = 0;

void saveCurrentInput()
{
    if (!g_currentFamily || !g_currentData) return;
    char name[256];
    std::snprintf(name, sizeof name, "fuzz-crash-%s.bin", g_currentFamily);
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    qsizetype written = 0;
    while (written < g_currentSize) {
        const ssize_t n = ::write(fd, g_currentData + written, size_t(g_currentSize - written));
        if (n <= 0) break;
        written += n;
    }
    ::close(fd);
    const char note[] = "tolvane-fuzz: the failing input was written to fuzz-crash-<family>.bin\n";
    (void)!::write(2, note, sizeof note - 1);
}

void onFatalSignal(int signal)
{
    saveCurrentInput();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

/// Log lines the decoders wrote during the run (counted, not printed).
qint64 g_logLines = 0;

void countLogLine(QtMsgType, const QMessageLogContext&, const QString&)
{
    ++g_logLines;
}

struct Counts {
    qint64 inputs = 0;
    qint64 accepted = 0;
    qint64 slow = 0;
    qint64 slowestMs = 0;
    qint64 totalMs = 0;
};

qint64 argument(const QStringList& args, const QString& name, qint64 fallback)
{
    const qsizetype i = args.indexOf(name);
    if (i < 0 || i + 1 >= args.size()) return fallback;
    bool ok = false;
    const qint64 value = args.at(i + 1).toLongLong(&ok);
    return ok ? value : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 inputs = std::max<qint64>(0, argument(args, QStringLiteral("--inputs"), 1000));
    const qint64 seed = argument(args, QStringLiteral("--seed"), 1);
    const qint64 timeLimitS = argument(args, QStringLiteral("--time-limit"), 0);
    const qint64 slowMs = argument(args, QStringLiteral("--slow-ms"), 1000);

#ifdef TOLVANE_FUZZ_HAS_SANITIZER_API
    __sanitizer_set_death_callback(&saveCurrentInput);
#endif
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(s, &onFatalSignal);

    // Decoders log what they skip; a million such lines would bury the report.
    qInstallMessageHandler(&countLogLine);
    const QList<QByteArray> seeds = loadJsonSeeds(QStringLiteral(TOLVANE_SOURCE_DIR));
    const QList<Family>& all = families();
    QList<Counts> counts(all.size());
    Random random{quint64(seed)};
    std::printf("tolvane-fuzz: %lld inputs, seed %lld, %lld seeds, %lld families\n", (long long)inputs, (long long)seed,
                (long long)seeds.size(), (long long)all.size());
    std::fflush(stdout);

    QElapsedTimer whole;
    whole.start();
    int findings = 0;
    // Every decoder starts from a document it accepts, or its fields are never reached.
    const QStringList withoutSeed = prepare(seeds);
    for (const QString& name : withoutSeed) {
        ++findings;
        std::printf("FINDING: no seed is accepted by %s (add one to fuzz/seeds)\n", name.toUtf8().constData());
    }
    std::printf("tolvane-fuzz: seeds sorted per decoder in %.1f s\n", double(whole.elapsed()) / 1000.0);
    std::fflush(stdout);
    qint64 done = 0;
    for (; done < inputs; ++done) {
        if (timeLimitS > 0 && whole.elapsed() > timeLimitS * 1000) {
            std::printf("tolvane-fuzz: time limit of %lld s reached after %lld inputs\n", (long long)timeLimitS,
                        (long long)done);
            break;
        }
        if (done > 0 && inputs >= 10'000 && done % (inputs / 10) == 0) {
            std::printf("tolvane-fuzz: %lld inputs, %.0f s\n", (long long)done, double(whole.elapsed()) / 1000.0);
            std::fflush(stdout);
        }
        const qsizetype f = qsizetype(done % all.size());
        const Family& family = all.at(f);
        const QByteArray input = family.make(seeds, random);
        g_currentFamily = family.name;
        g_currentData = input.constData();
        g_currentSize = input.size();
        QElapsedTimer one;
        one.start();
        bool accepted = false;
        try {
            accepted = family.run(input, random);
        } catch (const Finding& finding) {
            ++findings;
            saveCurrentInput();
            std::printf("FINDING in %s (input %lld): %s\n", family.name, (long long)done, finding.what());
        } catch (const std::exception& e) {
            ++findings;
            saveCurrentInput();
            std::printf("FINDING in %s (input %lld): escaped exception: %s\n", family.name, (long long)done, e.what());
        }
        const qint64 ms = one.elapsed();
        Counts& c = counts[f];
        ++c.inputs;
        if (accepted) ++c.accepted;
        c.totalMs += ms;
        c.slowestMs = std::max(c.slowestMs, ms);
        if (ms >= slowMs) ++c.slow;
        g_currentData = nullptr;
    }

    std::printf("%-16s %10s %10s %6s %11s %9s\n", "family", "inputs", "accepted", "slow", "slowest ms", "total s");
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Counts& c = counts.at(i);
        std::printf("%-16s %10lld %10lld %6lld %11lld %9.1f\n", all.at(i).name, (long long)c.inputs,
                    (long long)c.accepted, (long long)c.slow, (long long)c.slowestMs, double(c.totalMs) / 1000.0);
    }
    printDecoderReport();
    std::printf("tolvane-fuzz: %lld log lines of the decoders left out\n", (long long)g_logLines);
    std::printf("tolvane-fuzz: %lld inputs in %.1f s, %d findings, 0 crashes (slow: at least %lld ms)\n",
                (long long)done, double(whole.elapsed()) / 1000.0, findings, (long long)slowMs);
    return findings == 0 ? 0 : 1;
}
