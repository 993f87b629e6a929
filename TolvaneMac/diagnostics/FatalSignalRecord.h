#pragma once
// The fatal-signal handler's raw record and its reading at the next start.
// The handler writes, with async-signal-safe calls only, into a file opened
// at start ("fatal-signal.raw" in the report folder):
//
//   TOLVANE-FATAL-1
//   os=<os version>               (prepared at start)
//   version=<short version>       (prepared at start)
//   buildVersion=<build number>   (prepared at start)
//   signal=<number>
//   timeMs=<milliseconds since 1970>
//   <one backtrace line per frame, innermost first>

#include "TolvaneKit/diagnostics/DiagnosticPayload.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace tolvane::FatalSignalRecord {

inline constexpr const char* fileName = "fatal-signal.raw";
inline constexpr const char* magic = "TOLVANE-FATAL-1";

/// The lines written at start, before any signal (ends with a line feed).
QByteArray header(const DiagnosticMetadata& metadata);

/// A crash payload from a record, or none when the record holds no signal
/// (nothing happened, or a cut record). The call stack is a one-thread tree
/// whose frames nest innermost first, named by binary and offset.
std::optional<DiagnosticPayload> payload(const QByteArray& record);

/// Builds a one-thread call-stack tree from backtrace lines such as
/// "/usr/bin/app(+0x1a2b)[0x55d0…]" or "/lib/libc.so.6(abort+0x12)[0x7f…]".
QByteArray callStackTree(const QList<QByteArray>& frames);

} // namespace tolvane::FatalSignalRecord
