/*
 * Holds the composer text as a prefix, the dictated text and a suffix, where the dictated text is
 * m_committed joined with m_partial. m_committed is derived from the finished tasks' text plus the
 * running task's segments, so a change to the segments has to be followed by recommit(). An edit
 * or a caret move absorbs the dictated text into the prefix and suffix and remembers its words as
 * consumed, so that later results of the same task can be stripped of them. m_lastEmitted is what
 * tells an outside edit from the transcript's own text coming back.
 */
#include "TolvaneKit/models/dictation/DictationTranscript.h"

#include "TolvaneKit/models/dictation/DictationWords.h"

#include <algorithm>

namespace tolvane {

namespace {

// Either half of a surrogate pair yields the whole code point, so callers may look at the last
// unit of a text or walk it unit by unit. A lone surrogate comes back as it is. `at` must be a
// valid index.
char32_t codePointAt(const QString& text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    if (c.isLowSurrogate() && at > 0 && text.at(at - 1).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 1), c);
    return c.unicode();
}

bool beginsWithPunctuation(const QString& text)
{
    return DictationTranscript::isPunctuation(text, 0);
}

bool endsWithWhitespace(const QString& text)
{
    return !text.isEmpty() && QChar::isSpace(codePointAt(text, text.size() - 1));
}

} // namespace

// A selection takes precedence over the caret, and the selected text lands in neither half, so
// dictation replaces it: "hello world" with location 6 and length 5 gives the prefix "hello " and
// an empty suffix.
DictationTranscript::DictationTranscript(const QString& startingFrom, std::optional<qsizetype> caret,
                                         std::optional<Selection> selection, QList<DictationWord> words)
    : m_words(std::move(words)), m_lastEmitted(startingFrom)
{
    if (selection) {
        auto [before, after] = split(startingFrom, selection->location);
        m_prefix = before;
        m_suffix = after.mid(std::clamp<qsizetype>(selection->length, 0, after.size()));
    } else {
        std::tie(m_prefix, m_suffix) = split(startingFrom, caret);
    }
}

// ---- text rules ------------------------------------------------------------

bool DictationTranscript::isPunctuation(const QString& text, qsizetype at)
{
    if (at < 0 || at >= text.size()) return false;
    return QChar::isPunct(codePointAt(text, at));
}

// Adds one space unless a side is empty, `first` already ends in whitespace or `second` starts
// with punctuation: "hello" and ", world" give "hello, world".
QString DictationTranscript::join(const QString& first, const QString& second)
{
    if (first.isEmpty()) return second;
    if (second.isEmpty()) return first;
    if (beginsWithPunctuation(second) || endsWithWhitespace(first)) return first + second;
    return first + QLatin1Char(' ') + second;
}

// Trims the ends, turns each run of whitespace into one space and drops the space before
// punctuation: "hi , there" becomes "hi, there".
QString DictationTranscript::collapse(const QString& text)
{
    QString out;
    QString piece;
    const auto flush = [&] {
        if (piece.isEmpty()) return;
        if (!out.isEmpty() && !beginsWithPunctuation(piece)) out += QLatin1Char(' ');
        out += piece;
        piece.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (QChar::isSpace(codePointAt(text, i))) flush();
        else piece += text.at(i);
    }
    // The last word has no whitespace after it to trigger the flush.
    flush();
    return out;
}

// Without an offset the whole text counts as lying before the caret; an offset out of range is
// clamped to the nearest end.
std::pair<QString, QString> DictationTranscript::split(const QString& text, std::optional<qsizetype> offset)
{
    if (!offset) return {text, QString()};
    const qsizetype at = std::clamp<qsizetype>(*offset, 0, text.size());
    return {text.left(at), text.mid(at)};
}

QStringList DictationTranscript::rawWords(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Keeps lower-cased letters and numbers only, so that words compare equal whatever their case or
// marks: "Don't," becomes "dont". A word made of marks alone becomes empty.
QString DictationTranscript::bare(const QString& word)
{
    const QString lower = word.toLower();
    QString out;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const char32_t code = codePointAt(lower, i);
        const bool pair = QChar::requiresSurrogates(code);
        if (QChar::isLetterOrNumber(code)) out += pair ? lower.mid(i, 2) : QString(lower.at(i));
        // codePointAt() would report the same character again for the low half, so skip it.
        if (pair) ++i;
    }
    return out;
}

// With dropEmpty the result can be shorter than `raw`, so its indexes need not line up with the
// raw words.
QStringList DictationTranscript::bareWords(const QStringList& raw, bool dropEmpty)
{
    QStringList out;
    for (const QString& word : raw) {
        QString b = bare(word);
        if (!dropEmpty || !b.isEmpty()) out.append(std::move(b));
    }
    return out;
}

QStringList DictationTranscript::words(const QString& text)
{
    return text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString DictationTranscript::joinedIntraTask() const
{
    QString out;
    for (const TaskSegment& segment : m_segments) out = join(out, segment.formatted);
    return out;
}

void DictationTranscript::recommit()
{
    m_committed = join(m_finalizedCommitted, joinedIntraTask());
}

// ---- composer text ---------------------------------------------------------

QString DictationTranscript::text() const
{
    const QString dictated = join(m_committed, m_partial);
    // With nothing dictated the owner's text stays exactly as it was, with no space added at the
    // caret.
    if (dictated.isEmpty()) return m_prefix + m_suffix;
    QString out = m_prefix;
    if (!m_prefix.isEmpty() && !endsWithWhitespace(m_prefix) && !beginsWithPunctuation(dictated))
        out += QLatin1Char(' ');
    out += dictated;
    if (!m_suffix.isEmpty() && !QChar::isSpace(codePointAt(m_suffix, 0)) && !beginsWithPunctuation(m_suffix))
        out += QLatin1Char(' ');
    return out + m_suffix;
}

// The leading space has to follow the same condition as in text(), because syncSelection() relies
// on this offset to recognise an unmoved caret. Prefix "Hi" with dictated "there" gives 2 + 1 + 5
// = 8.
qsizetype DictationTranscript::caret() const
{
    const QString dictated = join(m_committed, m_partial);
    if (dictated.isEmpty()) return m_prefix.size();
    const bool space = !m_prefix.isEmpty() && !endsWithWhitespace(m_prefix) && !beginsWithPunctuation(dictated);
    return m_prefix.size() + (space ? 1 : 0) + dictated.size();
}

QString DictationTranscript::emitText()
{
    m_lastEmitted = text();
    return m_lastEmitted;
}

// ---- task operations -------------------------------------------------------

void DictationTranscript::commitLivePartialWithinTask()
{
    if (m_partial.isEmpty()) return;
    // Raw words are preferred because m_partial may already carry replacements that the
    // recognizer's next result won't contain.
    const QStringList raw = m_partialRawWords.isEmpty() ? rawWords(m_partial) : m_partialRawWords;
    m_segments.append(TaskSegment{m_partial, raw, bareWords(raw), m_partialSpan});
    m_partial.clear();
    m_partialRaw.clear();
    m_partialRawWords.clear();
    m_partialSpan.reset();
    recommit();
}

void DictationTranscript::finalizeCurrentTask(const QString& incomingFormatted)
{
    // commitPartial() passes m_partial itself by reference, so this join must come before the
    // clearing below. A live partial that is neither passed in nor already a segment is dropped
    // here.
    m_finalizedCommitted = join(m_finalizedCommitted, join(joinedIntraTask(), incomingFormatted));
    m_segments.clear();
    m_committed = m_finalizedCommitted;
    m_partial.clear();
    m_partialRaw.clear();
    m_partialRawWords.clear();
    m_partialSpan.reset();
    // Consumed words belong to the task that ends here; kept any longer, they would be stripped
    // from the next task's results.
    m_consumed.clear();
    m_consumedRawWords.clear();
    m_consumedSpan.reset();
}

void DictationTranscript::commitPartial()
{
    finalizeCurrentTask(m_partial);
}

void DictationTranscript::extendConsumedSpanWithActiveSpeech()
{
    QList<Span> spans;
    const auto take = [&](const std::optional<Span>& span) {
        if (span && span->valid()) spans.append(*span);
    };
    take(m_consumedSpan);
    for (const TaskSegment& segment : m_segments) take(segment.span);
    take(m_partialSpan);
    if (spans.isEmpty()) return;
    double start = spans.first().start;
    double end = spans.first().end;
    for (const Span& span : spans) {
        start = std::min(start, span.start);
        end = std::max(end, span.end);
    }
    if (end > start) m_consumedSpan = Span{start, end};
}

void DictationTranscript::absorb()
{
    // Only text of the running task makes a record necessary; when just finished tasks have text,
    // the consumed state stays as it is.
    if (!join(joinedIntraTask(), m_partial).isEmpty()) {
        m_consumed = join(m_consumed, join(m_committed, m_partial));
        for (const TaskSegment& segment : m_segments) m_consumedRawWords.append(segment.rawWords);
        m_consumedRawWords.append(m_partialRawWords);
        extendConsumedSpanWithActiveSpeech();
    }
    m_finalizedCommitted.clear();
    m_segments.clear();
    m_committed.clear();
    m_partial.clear();
    m_partialRaw.clear();
    m_partialRawWords.clear();
    m_partialSpan.reset();
}

void DictationTranscript::syncSelection(Selection selection, const QString& text)
{
    const qsizetype location = std::clamp<qsizetype>(selection.location, 0, text.size());
    const qsizetype length = std::clamp<qsizetype>(selection.length, 0, text.size() - location);
    // Unchanged text with the caret right after the dictated words is no edit. Absorbing here
    // would freeze the live partial into the prefix.
    if (text == m_lastEmitted && caret() == location && length == 0) return;
    absorb();
    m_prefix = text.left(location);
    m_suffix = text.mid(location + length);
    m_lastEmitted = text;
}

void DictationTranscript::syncExternal(const QString& text, std::optional<qsizetype> caret)
{
    // Only the text is compared, so a caret that differs while the text is the same has no effect
    // here.
    if (text == m_lastEmitted) return;
    absorb();
    std::tie(m_prefix, m_suffix) = split(text, caret);
    m_lastEmitted = text;
}

void DictationTranscript::updateWords(QList<DictationWord> words)
{
    m_words = std::move(words);
    // Starts again from the raw words, so a replacement made with the old list is undone and never
    // replaced a second time. Text of finished tasks is not revisited.
    if (!m_partialRaw.isEmpty()) m_partial = collapse(DictationWords::apply(m_partialRaw, m_words));
    for (TaskSegment& segment : m_segments) {
        const QString raw = segment.rawWords.join(QLatin1Char(' '));
        if (!raw.isEmpty()) segment.formatted = collapse(DictationWords::apply(raw, m_words));
    }
    recommit();
}

} // namespace tolvane
