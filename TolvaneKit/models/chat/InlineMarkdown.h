#pragma once
// Markdown of a message text read into styled runs: emphasis, strong, code,
// strike-through and links become run attributes; block structure becomes
// line breaks (list items keep a "• " or "N. " marker). HTML in the text is
// kept as literal text: message text never reaches an HTML parser. Any thread.

#include "TolvaneKit/models/chat/ReadableText.h"

namespace tolvane::InlineMarkdown {

ReadableText parse(const QString& markdown);

} // namespace tolvane::InlineMarkdown
