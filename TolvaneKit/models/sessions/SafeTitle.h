#pragma once
// Turns a raw session title into a short single-line text that is safe to
// show, or a caller-chosen fallback whenever the title looks as if it holds a
// secret (passwords, tokens, keys, credentials in addresses, long ids).
//
// Bounded work: white space is collapsed lazily and the patterns see at most
// the first `patternWindow` characters of the collapsed title. At most the
// first 59 characters are ever shown, so every secret that reaches the shown
// part (and is shorter than the window) is seen whole; a pattern cannot be
// driven into quadratic time by a long title.
//
// Fails closed: when a pattern cannot compile or cannot run on the text, the
// result is "[REDACTED]" rather than an unchecked title.

#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <optional>

namespace tolvane::SafeTitle {

/// The longest result, in user-perceived characters.
inline constexpr int maxLength = 60;
/// How many characters of the collapsed title the patterns see.
inline constexpr qsizetype patternWindow = 2048;

/// "[REDACTED]".
QString redacted();

/// The six redaction patterns, compiled once (thread-safe) with letter case
/// ignored and Unicode classes.
const QList<QRegularExpression>& patterns();

/// The text to show for a title; never fails.
QString text(const std::optional<QString>& title, const QString& fallback);

/// The same rule with given patterns (any invalid pattern gives "[REDACTED]").
QString text(const std::optional<QString>& title, const QString& fallback, const QList<QRegularExpression>& patterns);

} // namespace tolvane::SafeTitle
