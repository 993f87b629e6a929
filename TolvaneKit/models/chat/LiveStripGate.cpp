/*
 * Decides from a stream of readings whether the strip is up, and whether its preview is worth
 * showing beside the last message. `reading` reduces an activity state to working, idle or
 * inconclusive, and `observe` applies it: working shows the strip at once, while hiding needs
 * enough idle readings, a quiet span and a minimum time on screen. `noteEvent` supplies the moment
 * the quiet span is measured from. Hiding happens only inside `observe`, so the owner must keep
 * sending readings after work stops.
 */
#include "TolvaneKit/models/chat/LiveStripGate.h"

#include "TolvaneKit/models/chat/GraphemeText.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace tolvane {

namespace {

// Seconds from `from` to `to`; none when either is invalid (never passes).
std::optional<double> secondsBetween(const QDateTime& from, const QDateTime& to)
{
    if (!from.isValid() || !to.isValid()) return std::nullopt;
    // Negative when the clock was set back, which then meets none of the bounds used here.
    return double(to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch()) / 1000.0;
}

bool atLeast(std::optional<double> value, double bound)
{
    return value && *value >= bound;
}

// Letters and numbers kept, everything else a separator; single spaces; lower case.
QString words(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        char32_t scalar = c.unicode();
        qsizetype width = 1;
        // A surrogate pair is judged as one character and the loop steps over both halves; a lone
        // half counts as a separator.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(c, text[i + 1]);
            width = 2;
        }
        if (QChar::isLetterOrNumber(scalar)) {
            if (pendingSpace && !out.isEmpty()) out.append(QLatin1Char(' '));
            pendingSpace = false;
            out.append(text.mid(i, width));
        } else {
            pendingSpace = true;
        }
        i += width - 1;
    }
    return out.toLower();
}

} // namespace

LiveStripGate::Reading LiveStripGate::reading(SessionChatActivity::State state)
{
    using S = SessionChatActivity::State;
    switch (state) {
    case S::working: return Reading::working;
    case S::idle: return Reading::idle;
    case S::waiting: return Reading::working;
    case S::waiting_on_helpers: return Reading::idle;
    case S::unknown: return Reading::inconclusive;
    case S::disconnected: return Reading::idle;
    case S::error: return Reading::inconclusive;
    }
    return Reading::inconclusive;
}

void LiveStripGate::observe(Reading r, const QDateTime& now)
{
    if (r == Reading::working) {
        // Only the change from hidden to shown sets `shownAt`, so repeated working readings do not
        // restart the minimum time.
        if (!isVisible) {
            isVisible = true;
            shownAt = now;
        }
        idleReadings = 0;
        firstIdleAt.reset();
        return;
    }
    // An inconclusive reading neither adds to the idle count nor clears it.
    if (r == Reading::inconclusive || !isVisible) return;

    ++idleReadings;
    if (!firstIdleAt) firstIdleAt = now;
    // Shown at 0 s with idle readings at 2.0 and 3.5, the strip hides at 3.5. An event at 2.5
    // would hold it until an idle reading at 4.0 or later.
    if (idleReadings < hideAfter || !atLeast(secondsBetween(*firstIdleAt, now), quietSpan)) return;
    if (lastEventAt && !atLeast(secondsBetween(*lastEventAt, now), quietSpan)) return;
    // Without a known start the elapsed time is 0, so the strip stays up.
    const QDateTime shown = shownAt ? *shownAt : now;
    if (!atLeast(secondsBetween(shown, now), minimumVisible)) return;
    isVisible = false;
    shownAt.reset();
    idleReadings = 0;
    firstIdleAt.reset();
}

bool LiveStripGate::previewRepeats(const QString& preview, const std::optional<QString>& lastMessage, bool waiting)
{
    if (!lastMessage || waiting) return false;
    const QString messageWords = words(*lastMessage);

    struct Line {
        QString text;
        QString words;
    };
    // The original line is kept beside its words because the words have lost the question mark
    // tested at the end.
    QList<Line> kept;
    for (const QString& line : preview.split(QLatin1Char('\n'))) {
        QString w = words(line);
        if (!w.isEmpty()) kept.append(Line{line, std::move(w)});
    }
    int longLines = 0;
    int matching = 0;
    qsizetype lastMatch = -1;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (GraphemeText::count(kept[i].words) <= 19) continue;
        ++longLines;
        if (messageWords.contains(kept[i].words)) {
            ++matching;
            lastMatch = i;
        }
    }
    if (longLines == 0) return false;
    // More than half of the long lines must be in the message: 2 of 3 pass, 1 of 2 does not.
    if (!(longLines < 2 * matching)) return false;
    QList<const Line*> rest;
    for (qsizetype i = lastMatch + 1; i < kept.size(); ++i)
        if (!messageWords.contains(kept[i].words)) rest.append(&kept[i]);
    if (rest.isEmpty()) return true;
    // One new line after the last match is tolerated unless it may be asking something.
    if (rest.size() == 1) return !rest.first()->text.contains(QLatin1Char('?'));
    return false;
}

} // namespace tolvane
