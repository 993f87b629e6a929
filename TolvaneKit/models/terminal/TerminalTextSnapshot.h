#pragma once

#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace tolvane {

/// The answer of the terminal-text route.
struct TerminalTextReply {
    bool ok = false;
    std::optional<QString> text;
    std::optional<bool> history;
    std::optional<bool> truncated;
    std::optional<QString> note;
    std::optional<QString> error;

    static TerminalTextReply fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const TerminalTextReply&, const TerminalTextReply&) = default;
};

/// Tidied terminal text for reading and copying.
struct TerminalTextSnapshot {
    QUuid id;
    QString text;
    std::optional<QString> note;

    TerminalTextSnapshot(const QString& buffer, std::optional<QString> note);
    /// CRLF to LF, trailing blanks of every line and trailing empty lines removed.
    static QString clean(const QString& text);
    friend bool operator==(const TerminalTextSnapshot&, const TerminalTextSnapshot&) = default;
};

} // namespace tolvane
