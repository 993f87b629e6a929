/*
 * Passes the insertion point between composer and dictation through one process-wide state. That
 * state has two halves: the last reported selection, which capture() and lastReport() read, and a
 * published caret that takePublishedCaret() hands out once. Both are stored with the text they
 * belong to, and a set publishedText is what marks a caret as waiting.
 */
#include "TolvaneKit/stores/dictation/DictationCaretHint.h"

#include <algorithm>
#include <chrono>

namespace tolvane::DictationCaretHint {

namespace {

struct DictationCaretState {
    std::optional<Selection> reported;
    std::optional<QString> publishedText;
    qsizetype publishedCaret = 0;
    qint64 publishedAtNs = 0;
};

DictationCaretState& dictationCaretState()
{
    static DictationCaretState state;
    return state;
}

constexpr qint64 kDictationCaretGraceNs = 250'000'000;

} // namespace

void report(const QString& text, qsizetype location, qsizetype length, qint64 nowNs)
{
    DictationCaretState& state = dictationCaretState();
    if (state.publishedText && *state.publishedText == text) {
        // With a publish stamped 1,000,000,000 ns, an empty selection reported at 1,249,999,999 is
        // ignored and one at 1,250,000,000 counts. A time before the publish counts too. The early
        // return leaves both the published caret and the recorded selection as they were.
        if (length == 0 && nowNs - state.publishedAtNs < kDictationCaretGraceNs && nowNs >= state.publishedAtNs) return;
        state.publishedText.reset();
    }
    state.reported = Selection{text, location, length, nowNs};
}

qint64 uptimeNs()
{
    return qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

void publishCaret(const QString& text, qsizetype caret, qint64 nowNs)
{
    DictationCaretState& state = dictationCaretState();
    state.publishedText = text;
    state.publishedCaret = std::clamp<qsizetype>(caret, 0, text.size());
    state.publishedAtNs = nowNs;
    state.reported = Selection{text, state.publishedCaret, 0, nowNs};
}

void clearPublished()
{
    dictationCaretState().publishedText.reset();
}

std::optional<qsizetype> takePublishedCaret(const QString& text)
{
    DictationCaretState& state = dictationCaretState();
    if (!state.publishedText || *state.publishedText != text) return std::nullopt;
    const qsizetype caret = std::clamp<qsizetype>(state.publishedCaret, 0, text.size());
    state.publishedText.reset();
    // Keeps the publish time, since the caller passes no time of its own.
    state.reported = Selection{text, caret, 0, state.publishedAtNs};
    return caret;
}

std::optional<DictationStartPosition> capture(const QString& text)
{
    const std::optional<Selection>& reported = dictationCaretState().reported;
    if (!reported || reported->text != text) return std::nullopt;
    const int size = int(text.size());
    const int location = int(std::clamp<qsizetype>(reported->location, 0, size));
    // Limited by what is left after the location: in a text of 10, location 8 and length 5 become
    // 8 and 2, and the caret lands at 10.
    const int length = int(std::clamp<qsizetype>(reported->length, 0, size - location));
    DictationStartPosition position;
    position.text = text;
    position.caret = location + length;
    position.selection = std::make_pair(location, length);
    return position;
}

std::optional<Selection> lastReport()
{
    return dictationCaretState().reported;
}

void reset()
{
    dictationCaretState() = DictationCaretState{};
}

} // namespace tolvane::DictationCaretHint
