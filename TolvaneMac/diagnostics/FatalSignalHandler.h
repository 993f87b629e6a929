#pragma once
// The process's fatal-signal handler (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT). It runs on an alternate stack, writes the raw record of
// `FatalSignalRecord` into a file opened at install time using only
// async-signal-safe calls, then re-raises the signal with its default action.

#include "TolvaneKit/diagnostics/DiagnosticPayload.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace tolvane::FatalSignalHandler {

/// Takes the record the previous launch left in `directory` (removing it),
/// opens a fresh record file (0600, folder 0700) and installs the handler.
/// Returns the previous record's bytes (empty when there was none). Installs
/// nothing when the file cannot be opened.
QByteArray install(const QString& directory, const DiagnosticMetadata& metadata);

} // namespace tolvane::FatalSignalHandler
