#pragma once
// Spoken punctuation: "comma", "new paragraph", "open quote" ... in a final
// dictation result become marks, with the spacing and sentence capitals the
// marks imply.

#include <QtCore/QString>

namespace tolvane::DictationPunctuation {

enum class Token {
    Period,
    Comma,
    QuestionMark,
    Exclamation,
    Colon,
    Semicolon,
    OpenQuote,
    CloseQuote,
    OpenParen,
    CloseParen,
    NewLine,
    NewParagraph,
    Dash,
    Hyphen,
};

/// `text` with its spoken commands turned into marks; `context` is the text
/// before it (an empty context or one ending a sentence capitalises).
QString convert(const QString& text, const QString& context);

} // namespace tolvane::DictationPunctuation
