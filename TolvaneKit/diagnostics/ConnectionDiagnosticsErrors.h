#pragma once
// The user text of a failure met by the connection diagnostics: the client's
// own texts for APIError and URLError, the reader's for JsonError. A
// cancellation is not a failure: it is rethrown.

#include <QtCore/QString>

#include <exception>

namespace tolvane::ConnectionDiagnosticsErrors {

/// Rethrows CancelledError; every other failure becomes its text.
QString text(std::exception_ptr failure);

} // namespace tolvane::ConnectionDiagnosticsErrors
