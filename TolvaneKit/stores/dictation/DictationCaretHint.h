#pragma once
// Where dictation inserts into the composer: the composer reports its text
// and selection as they change; dictation, after writing words, publishes the
// caret it wants for exactly the text it wrote, and the composer takes it
// when it applies that text. A zero-length report for the same text within
// 250 ms after a publish is the composer catching up and is ignored; any
// other report for that text drops the published caret. Main thread only.

#include "TolvaneKit/stores/dictation/DictationEngine.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane::DictationCaretHint {

struct Selection {
    QString text;
    qsizetype location = 0;
    qsizetype length = 0;
    qint64 atNs = 0;
};

/// The monotonic nanoseconds both sides stamp their reports and publishes with.
qint64 uptimeNs();

void report(const QString& text, qsizetype location, qsizetype length, qint64 nowNs);
/// Dictation's caret (a UTF-16 offset, clamped to the text) for `text`; it
/// is also recorded as the reported caret of that text.
void publishCaret(const QString& text, qsizetype caret, qint64 nowNs);
/// Forgets the published caret (dictation stopped).
void clearPublished();
/// The published caret for exactly `text`, clamped to 0...length; consumed
/// and recorded as the reported selection.
std::optional<qsizetype> takePublishedCaret(const QString& text);
/// Where dictation starts in exactly `text`: the caret (the end of the
/// selection) and the selection the composer last reported, clamped to the
/// text; none when the last report was for another text.
std::optional<DictationStartPosition> capture(const QString& text);
/// The last reported selection.
std::optional<Selection> lastReport();
void reset();

} // namespace tolvane::DictationCaretHint
