#pragma once
// Turns an HTML reply (an optional plain prefix and the HTML part) into the
// same message blocks the markdown parser makes: block structure becomes
// block kinds, nesting becomes `depth`, and inline structure is written as
// markdown in the block content with every other markdown character escaped.
// Pure; any thread.

#include "TolvaneKit/models/presentation/SessionHtmlTree.h"
#include "TolvaneKit/models/presentation/SessionMarkdownBlock.h"

#include <optional>

namespace tolvane::SessionHtmlBlocks {

QList<SessionMarkdownBlock> blocks(const std::optional<QString>& prefix, const QString& html);
/// Markdown inline text of the nodes.
QString inlineText(const QList<SessionHtmlNode>& nodes);
/// Plain text of the nodes (for code).
QString text(const QList<SessionHtmlNode>& nodes);
/// The table of a table element's children; none without rows.
std::optional<SessionMarkdownTable> table(const QList<SessionHtmlNode>& children);
/// A backslash before each of \ ` * _ [ ] < > ~ # |.
QString escape(const QString& text);
/// Keeps paragraph text from reading as a list item ("\-", "1\.").
QString guardBlockStart(const QString& text);
/// Runs of tab, LF, form feed, CR and space become one space.
QString collapse(const QString& text);

} // namespace tolvane::SessionHtmlBlocks
