#pragma once
// The failure path of the server-integration settings stores (external MCP
// servers, home internet): the owner's text of the error with any credential
// the request carried replaced by "[REDACTED]", one log line
// "DROVANIX <feature> <action> failed: <text>", and one {kind, build, detail}
// report through the application's error outbox (its one throttle decides
// whether it goes out). Main thread.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <exception>

namespace tolvane {

class ErrorOutbox;

namespace IntegrationFailure {

/// `text` with every non-empty entry of `secrets` replaced by "[REDACTED]".
QString redacted(QString text, const QStringList& secrets);
/// The owner's text of `error`, redacted.
QString userText(const std::exception_ptr& error, const QStringList& secrets);
/// Logs "<feature> <action> failed: <text>" and reports `text` under `kind`.
/// Never throws; ends when the report has been handed over.
QCoro::Task<void> logAndReport(ErrorOutbox* outbox, QString feature, QString action, QString kind, QString text);

} // namespace IntegrationFailure
} // namespace tolvane
