#pragma once
// What Return does inside a list item of the composer: start the next item
// with the same indentation and the next marker ("- [ ] ", "10) ", "• "), or,
// on an item with no text, end the list by dropping the marker. Three
// patterns, tried in order: checkbox, numbered (one to three digits), bullet.
// Positions are QString indices (UTF-16 offsets). Pure functions.

#include <QtCore/QString>

#include <optional>

namespace tolvane::ListContinuation {

/// The smallest edit that gives the continued text: replace [from, to) of
/// the old text with `replacement`; the caret goes to `cursor` of the new text.
struct Edit {
    qsizetype from = 0;
    qsizetype to = 0;
    QString replacement;
    qsizetype cursor = 0;
    bool operator==(const Edit&) const = default;
};

struct Result {
    QString text;
    qsizetype cursor = 0;
    bool operator==(const Result&) const = default;
};

/// The edit for Return with the selection [selectionStart, selectionEnd);
/// none when the line is no list item, the caret sits in the marker or its
/// indentation, or the selection does not fit the text.
std::optional<Edit> edit(const QString& text, qsizetype selectionStart, qsizetype selectionEnd);
/// The whole new text and the caret (the edit applied).
std::optional<Result> continueList(const QString& text, qsizetype selectionStart, qsizetype selectionEnd);

} // namespace tolvane::ListContinuation
