#pragma once
// The quote line put in front of a reply, and the snippet it quotes.

#include "TolvaneKit/models/chat/ReplyTarget.h"

#include <optional>

namespace tolvane::ChatReplyQuote {

/// Images and attachment marks become spaces, white space runs one space,
/// trimmed; longer than `max` characters: the first `max` and "…".
QString snippet(const QString& text, qsizetype max);
QString label(const QString& role, const QString& cliLabel);
/// "> **Reply to <label>:** <snippet>\n\n".
QString prefix(const QString& role, const QString& cliLabel, const QString& snippet);
/// The message with the quote of the reply target in front, if any.
QString compose(const QString& message, const std::optional<ReplyTarget>& reply);

} // namespace tolvane::ChatReplyQuote
