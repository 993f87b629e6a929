// How one recognizer result is merged into the transcript: consumed words are
// stripped, dropped pieces of the task kept or reconciled away, finals get
// spoken punctuation. Spans decide first; word comparisons where they miss.

#include "TolvaneKit/models/dictation/DictationPunctuation.h"
#include "TolvaneKit/models/dictation/DictationTranscript.h"
#include "TolvaneKit/models/dictation/DictationWords.h"

namespace tolvane {

namespace {

// Slack in seconds for two spans that meet: a result starting up to this much before another's end
// still counts as following it.
constexpr double kTouching = 0.05;
// Slack in seconds allowed at each end when one span is said to cover another.
constexpr double kCovering = 0.25;
// How many seconds before another span's start a result must begin to count as earlier rather than
// as a revision.
constexpr double kClearlyEarlier = 0.3;
// The earlier-start test on consumed words applies only when their span begins at least this far
// into the audio.
constexpr double kLeastConsumedStart = 0.5;

std::optional<DictationTranscript::Span> validSpan(const std::optional<DictationTranscript::Span>& span)
{
    if (span && span->valid()) return span;
    return std::nullopt;
}

// Callers must make sure that from + clause.size() does not exceed list.size(), since at() is not
// bounds-checked here.
qsizetype equalPositions(const QStringList& clause, const QStringList& list, qsizetype from)
{
    qsizetype equal = 0;
    for (qsizetype i = 0; i < clause.size(); ++i)
        if (clause.at(i) == list.at(from + i)) ++equal;
    return equal;
}

} // namespace

// A near match allows one differing word from three words up: "send the note" matches the start of
// "send a note now" with 2 of 3 equal. Shorter clauses must match exactly.
bool DictationTranscript::matchesLeadingClause(const QStringList& clause, const QStringList& list, bool allowNearMatch)
{
    if (clause.isEmpty() || clause.size() > list.size()) return false;
    const qsizetype equal = equalPositions(clause, list, 0);
    if (equal == clause.size()) return true;
    return allowNearMatch && clause.size() >= 3 && equal >= clause.size() - 1;
}

// Slides the clause over every position. A near match needs four words here, one more than at a
// fixed start, as more positions mean more chance hits.
bool DictationTranscript::containsSubclause(const QStringList& clause, const QStringList& list, bool allowNearMatch)
{
    if (clause.isEmpty() || clause.size() > list.size()) return false;
    for (qsizetype from = 0; from + clause.size() <= list.size(); ++from) {
        const qsizetype equal = equalPositions(clause, list, from);
        if (equal == clause.size()) return true;
        if (allowNearMatch && clause.size() >= 4 && equal >= clause.size() - 1) return true;
    }
    return false;
}

bool DictationTranscript::extends(const QString& oldText, const QString& newText)
{
    // Empty bare words are kept on both sides so that positions still correspond. "hello world" is
    // extended by "Hello, world again".
    const QStringList oldBare = bareWords(rawWords(oldText), false);
    const QStringList newBare = bareWords(rawWords(newText), false);
    if (oldBare.isEmpty() || newBare.size() < oldBare.size()) return false;
    return newBare.mid(0, oldBare.size()) == oldBare;
}

// True when the old text should be kept beside the new one instead of being replaced by it. With
// an old span of 1.0 to 2.0, a start at 1.97 is new speech and a start at 0.8 is a revision. A
// start at 0.5 is new if it ends by 1.05; otherwise the old words are searched for in the new
// text.
bool DictationTranscript::startsNewSegment(const QString& oldText, const QString& newText,
                                           std::optional<Span> oldSpan, std::optional<Span> newSpan)
{
    oldSpan = validSpan(oldSpan);
    newSpan = validSpan(newSpan);
    if (!oldText.isEmpty() && oldSpan && newSpan) {
        if (newSpan->start >= oldSpan->end - kTouching) return true;
        if (newSpan->start >= oldSpan->start - kClearlyEarlier) return false;
        const QStringList oldBare = bareWords(rawWords(oldText));
        const QStringList newBare = bareWords(rawWords(newText));
        if (newSpan->end <= oldSpan->start + kTouching) return true;
        if (oldBare.isEmpty()) return true;
        // A single word is weak evidence, so it counts as repeated only where it would stand, at
        // the end of the new text.
        if (oldBare.size() == 1) return newBare.isEmpty() || newBare.last() != oldBare.first();
        return !containsSubclause(oldBare, newBare, true);
    }
    if (!oldText.isEmpty() && extends(oldText, newText)) return false;
    const QStringList o = words(oldText);
    const QStringList n = words(newText);
    // Without usable spans, only a different first word plus a sharp drop in length signals new
    // speech: against five old words, two new ones qualify (4 < 5) but three don't (6 < 5 fails).
    if (o.size() >= 2 && !n.isEmpty() && o.first() != n.first())
        return n.size() == 1 || 2 * n.size() < o.size();
    return false;
}

// Removes the leading segments that the result repeats and returns how many bare words they held,
// or 0. The longest run is tried first, so that no repeated segment is left behind to be written
// twice.
qsizetype DictationTranscript::reconcileIntraTaskSegments(const QStringList& incomingRaw, bool isFinal,
                                                          std::optional<Span> span)
{
    if (m_segments.isEmpty() || incomingRaw.isEmpty()) return 0;
    const QStringList incoming = bareWords(incomingRaw);
    if (incoming.isEmpty()) return 0;
    const QStringList partialBare = bareWords(m_partialRawWords);
    span = validSpan(span);

    for (qsizetype k = m_segments.size(); k >= 1; --k) {
        bool endedBefore = false;
        bool covering = bool(span);
        QStringList concatenation;
        for (qsizetype i = 0; i < k; ++i) {
            const std::optional<Span> own = validSpan(m_segments.at(i).span);
            // A segment whose audio ended before this result began can't be repeated in it, so no
            // run containing it is removed.
            if (span && own && own->end - kTouching <= span->start) endedBefore = true;
            if (!own || !span || span->start > own->start + kCovering || span->end < own->end - kCovering)
                covering = false;
            concatenation.append(m_segments.at(i).bareWords);
        }
        if (endedBefore || concatenation.isEmpty()) continue;
        bool accepted = false;
        if (covering) {
            // Spans already agree here, so a near match is enough. Segment "send it" at 0 to 1.0
            // is taken back by "send it now" at 0 to 2.0. A result of equal length counts only if
            // it is final and has two words or more.
            accepted = matchesLeadingClause(concatenation, incoming, true)
                       && (concatenation.size() < incoming.size() || (concatenation.size() >= 2 && isFinal));
        } else if (k == m_segments.size()) {
            // Lacking spans that cover the run, the result must repeat all segments and the live
            // partial word for word, and have more words than the segments alone.
            const QStringList combination = concatenation + partialBare;
            accepted = incoming.size() > concatenation.size() && incoming.size() >= combination.size()
                       && incoming.mid(0, combination.size()) == combination;
        }
        if (!accepted) continue;
        m_segments.remove(0, k);
        recommit();
        return concatenation.size();
    }
    return 0;
}

void DictationTranscript::receive(const QString& text, bool isFinal, std::optional<Span> span)
{
    const QStringList incomingRaw = rawWords(collapse(text));
    if (incomingRaw.isEmpty()) {
        // An empty final result still ends the task, with the live partial as its text.
        if (isFinal) finalizeCurrentTask(m_partial);
        return;
    }
    const std::optional<Span> incomingSpan = validSpan(span);

    // Strip the words an earlier re-anchoring already wrote into the composer.
    QStringList use = incomingRaw;
    QString consumedPrefix;
    if (!m_consumed.isEmpty()) {
        const QStringList consumedRaw = m_consumedRawWords.isEmpty() ? rawWords(m_consumed) : m_consumedRawWords;
        const QStringList consumedBare = bareWords(consumedRaw);
        const QStringList incomingBare = bareWords(incomingRaw);
        bool restarted = false;
        if (const auto consumedSpan = validSpan(m_consumedSpan); consumedSpan && incomingSpan) {
            // With a consumed span of 1.0 to 3.0, a result starting at 2.97 is fresh audio. One
            // starting at 0.6 is fresh too, unless it runs past 1.05 and opens with the consumed
            // words.
            if (incomingSpan->start >= consumedSpan->end - kTouching) {
                restarted = true;
            } else if (consumedSpan->start >= kLeastConsumedStart
                       && incomingSpan->start < consumedSpan->start - kClearlyEarlier) {
                restarted = !(incomingSpan->end > consumedSpan->start + kTouching && !consumedBare.isEmpty()
                              && matchesLeadingClause(consumedBare, incomingBare, true));
            }
        }
        // An equal number of words is stripped only when the bare words are the same; otherwise
        // the result must be longer than what was consumed.
        const bool strip = !consumedRaw.isEmpty() && !restarted
                           && (consumedRaw.size() < incomingRaw.size()
                               || (consumedBare.size() == incomingBare.size() && !consumedBare.isEmpty()
                                   && consumedBare == incomingBare));
        if (strip) {
            // Words are stripped by count, not by content, so a revised spelling of a consumed
            // word isn't written again. The consumed state is kept, as the next result repeats
            // these words too.
            const qsizetype z = std::min(consumedRaw.size(), incomingRaw.size());
            consumedPrefix = incomingRaw.mid(0, z).join(QLatin1Char(' '));
            use = incomingRaw.mid(z);
        } else {
            m_consumed.clear();
            m_consumedRawWords.clear();
            m_consumedSpan.reset();
        }
    }

    // Has to run before m_partial is replaced, because it compares against the old partial's raw
    // words.
    const qsizetype reconciled = reconcileIntraTaskSegments(use, isFinal, span);

    if (use.isEmpty()) {
        if (isFinal) {
            finalizeCurrentTask(QString());
        } else {
            m_partial.clear();
            m_partialRaw.clear();
            m_partialRawWords.clear();
        }
        return;
    }

    const QString joined = use.join(QLatin1Char(' '));
    QString formatted = collapse(DictationWords::apply(joined, m_words));
    if (isFinal) {
        QString context = m_prefix + m_committed;
        // The stripped words still precede the new ones, so their spoken marks decide whether a
        // sentence starts here.
        if (!consumedPrefix.isEmpty()) context = DictationPunctuation::convert(consumedPrefix, context);
        formatted = DictationPunctuation::convert(formatted, context);
    }

    // The raw form is compared with the raw result; replaced words would look like different
    // speech.
    const QString old = m_partialRaw.isEmpty() ? m_partial : m_partialRaw;
    const QStringList oldBare = bareWords(m_partialRawWords);
    const QStringList newBare = bareWords(use);
    bool covers = false;
    bool startsAfter = false;
    if (const auto partialSpan = validSpan(m_partialSpan); partialSpan && incomingSpan) {
        covers = incomingSpan->end >= partialSpan->end - kCovering
                 && incomingSpan->start <= partialSpan->start + kCovering;
        startsAfter = partialSpan->start >= incomingSpan->end - kTouching;
    }
    bool contained = false;
    // Once segments are taken back, the old partial is looked for only after their words. If
    // found, the result already carries it, and keeping it as a segment would write it twice.
    if (!startsAfter && reconciled != 0 && !oldBare.isEmpty())
        contained = containsSubclause(oldBare, newBare.mid(std::min(reconciled, newBare.size())), covers);

    if (isFinal) {
        if (!contained && startsNewSegment(old, joined, m_partialSpan, span)) {
            commitLivePartialWithinTask();
            // The commit just moved the old partial into m_committed, which changes the context,
            // so spacing and capitals are worked out again from the raw words.
            formatted = DictationPunctuation::convert(collapse(DictationWords::apply(joined, m_words)),
                                                      m_prefix + m_committed);
        }
        finalizeCurrentTask(formatted);
        return;
    }
    if (formatted.isEmpty()) return;
    // The old partial must be committed before the lines below overwrite it.
    if (!contained && startsNewSegment(old, joined, m_partialSpan, span)) commitLivePartialWithinTask();
    m_partial = formatted;
    m_partialRaw = joined;
    m_partialRawWords = use;
    m_partialSpan = span;
}

} // namespace tolvane
