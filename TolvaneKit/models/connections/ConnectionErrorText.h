#pragma once
// The owner's sentence for a failed request of the connections store, one
// rule per kind of work: loading the connection status (ends "tap Retry"),
// saving the OAuth client ("tap Save client again") and a row action ("try
// again"). Each reads the detail of the raw text (a JSON error object's
// message, else the trimmed text) and passes a sentence on with the step
// appended; codes and single words become a fixed sentence. Pure functions.

#include <QtCore/QString>

#include <optional>

namespace tolvane::ConnectionErrorText {

/// The status does not change the text.
QString refresh(const std::optional<QString>& raw, std::optional<int> status);
/// Status 400 picks the client rule.
QString clientSave(const std::optional<QString>& raw, std::optional<int> status);
/// The status does not change the text.
QString action(const std::optional<QString>& raw, std::optional<int> status);
/// `lowered` is exactly "offline", or names a lost or missing internet connection.
bool isClientOffline(const QString& lowered);
/// `text` with every occurrence of `secret` replaced by "[REDACTED]" (an
/// empty secret changes nothing).
QString redacted(QString text, const QString& secret);

} // namespace tolvane::ConnectionErrorText
