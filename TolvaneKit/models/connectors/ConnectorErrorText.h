#pragma once
// The owner's sentence for a failed load of the connectors: the Google tool
// catalogue, the MCP server list, one server's tools. Reads the detail of the
// raw text (a JSON error object's message, else the trimmed text); offline
// and time-out texts get their own sentence, a sentence is passed on with
// "Tap Retry to try again." unless it already says so, and a code or a single
// word becomes the fallback's sentence. Pure function.

#include <QtCore/QString>

#include <optional>

namespace tolvane::ConnectorErrorText {

/// `fallback` names what failed ("Could not load MCP servers").
QString message(const std::optional<QString>& raw, const QString& fallback);

} // namespace tolvane::ConnectorErrorText
