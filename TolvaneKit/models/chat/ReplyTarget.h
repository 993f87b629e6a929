#pragma once
// The message or image that a composer reply points at.

#include <QtCore/QString>

namespace tolvane {

struct ReplyTarget {
    /// "user", "assistant" or "image".
    QString role;
    QString cliLabel;
    QString snippet;

    /// Stores the three texts as given.
    static ReplyTarget withSnippet(const QString& role, const QString& cliLabel, const QString& snippet);
    /// Stores the snippet of `text` (at most 300 characters).
    static ReplyTarget withText(const QString& role, const QString& cliLabel, const QString& text);

    /// Who is quoted: "image", "my earlier message", or the CLI label.
    QString label() const;

    bool operator==(const ReplyTarget&) const = default;
};

} // namespace tolvane
