#pragma once
// One message (markdown, or an HTML reply) as a styled, selectable document:
// the message is parsed into blocks and each block is inserted with a
// `QTextCursor` (headings, paragraphs, list items with their markers, quotes
// behind a bar, rules, code and tables in a fixed 13-point monospaced font).
// No HTML is ever handed to the document, so nothing in a message can load
// a resource or inject markup. Main thread.

#include "TolvaneKit/models/presentation/SessionMarkdownBlock.h"

#include <QtGui/QColor>

class QTextCursor;
class QTextDocument;

namespace tolvane::MessageSelectionDocument {

/// The colours of the pieces.
struct Inks {
    QColor primary{0x1A, 0x1A, 0x18};
    QColor secondary{0x6B, 0x6A, 0x64};
    QColor tertiary{0x94, 0x93, 0x8C};
    QColor codeBackground{0, 0, 0, 24};
    QColor link{0x1F, 0x6F, 0xE0};
};

inline constexpr int codePointSize = 13;
inline constexpr const char* ruleText = "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500";

/// Replaces the document's contents with the message: one block per parsed
/// block (a quote's children each in a block of their own), no trailing
/// line break. `bodySize` in points.
void build(QTextDocument& document, const QString& text, qreal bodySize, bool html, const Inks& inks = {});
/// Appends one block's pieces at the cursor (the caller inserts the breaks).
void insertBlock(QTextCursor& cursor, const SessionMarkdownBlock& block, qreal bodySize, const Inks& inks,
                 int quoteDepth = 0);

} // namespace tolvane::MessageSelectionDocument
