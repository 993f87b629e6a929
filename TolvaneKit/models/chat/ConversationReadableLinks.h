#pragma once
// Makes message text linkable: keeps only web links of the message's own
// markup, finds web addresses in the text, and, for a message from a known
// machine, turns absolute file paths of that machine's operating system into
// "tolvane-file://open?path=…" links shown in code style. Pure; any thread.

#include "TolvaneKit/models/chat/ReadableText.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace tolvane::ConversationReadableLinks {

/// The operating system of a machine: "linux", "macos", "windows" or
/// "unknown" (the machine registry's answer).
using MachineOSLookup = std::function<QString(const QString& machine)>;

/// Without a registry: "linux" for the home server "server", else "unknown".
QString defaultMachineOS(const QString& machine);

ReadableText annotate(const ReadableText& text, bool allowFilePaths, const std::optional<QString>& fileMachine,
                      const MachineOSLookup& osOf = defaultMachineOS);

/// The file link of a path: scheme "tolvane-file", host "open", query item
/// "path" with the path percent-encoded.
QUrl fileURL(const QString& path);
/// The path of a file link, or none when the URL is not one.
std::optional<QString> filePath(const QUrl& url);

struct WebMatch {
    qsizetype start;
    qsizetype length;
    QUrl url;
};
/// The http and https addresses found in plain text.
QList<WebMatch> detectWebAddresses(const QString& text);

} // namespace tolvane::ConversationReadableLinks
