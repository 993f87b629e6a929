#pragma once
// Crash, hang and CPU-exception diagnostics as the crash reporter reads them.
// On Linux the app makes them itself: a crash from the raw record its fatal
// signal handler left, a hang from its main-thread watchdog; tests build them
// directly. Call stacks are call-stack trees in JSON ("callStacks" of
// threads with "callStackRootFrames" and nested "subFrames").

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct DiagnosticMetadata {
    QString osVersion;
    QString applicationVersion;      // short version
    QString applicationBuildVersion; // build number
};

struct CrashDiagnostic {
    struct ExceptionReason {
        std::optional<QString> name;
        std::optional<QString> type;
        std::optional<QString> className;
        std::optional<QString> composedMessage;
        std::optional<QStringList> arguments;
    };
    DiagnosticMetadata metadata;
    std::optional<int> signal;
    std::optional<int> exceptionType;
    std::optional<QString> terminationReason;
    std::optional<QString> virtualMemoryRegionInfo;
    std::optional<ExceptionReason> exceptionReason;
    QByteArray callStackTree;
};

struct HangDiagnostic {
    DiagnosticMetadata metadata;
    double hangDurationMs = 0;
    QByteArray callStackTree;
};

struct CPUExceptionDiagnostic {
    DiagnosticMetadata metadata;
    double totalCPUTimeMs = 0;
    double totalSampledTimeMs = 0;
    QByteArray callStackTree;
};

struct DiagnosticPayload {
    QDateTime timeStampBegin;
    QDateTime timeStampEnd;
    QList<CrashDiagnostic> crashes;
    QList<HangDiagnostic> hangs;
    QList<CPUExceptionDiagnostic> cpuExceptions;
};

} // namespace tolvane
