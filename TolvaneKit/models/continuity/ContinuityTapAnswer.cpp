/*
 * Decides which feedback line a session row shows after a restart-now tap.
 * `ContinuityTapAnswer::stillTrue` checks the stored answer against the clock and the latest
 * status row, and `ContinuityRowFeedback::make` ranks the result against what the row itself says.
 * The overloads taking an optional forward to the pointer ones, so the rules exist once.
 */
#include "TolvaneKit/models/continuity/ContinuityTapAnswer.h"

#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"

namespace tolvane {

namespace {

// A missing value matches no text.
bool tapAnswerTextIs(const std::optional<QString>& value, const char* text)
{
    return value && *value == QLatin1String(text);
}

bool tapAnswerQueuedByHand(const ContinuitySessionState& row)
{
    return row.state.kind == ContinuitySessionState::Kind::updatePending && row.manualQueued &&
        tapAnswerTextIs(row.queueState, "waiting");
}

} // namespace

ContinuityTapAnswer ContinuityTapAnswer::inflight(const QDateTime& now)
{
    return ContinuityTapAnswer{QStringLiteral("Restarting…"), now, QStringLiteral("inflight"), std::nullopt};
}

std::optional<QString> ContinuityTapAnswer::stillTrue(const std::optional<ContinuitySessionState>& row,
                                                       const std::optional<QDateTime>& refreshedAt,
                                                       const QDateTime& now) const
{
    return stillTrue(row ? &*row : nullptr, refreshedAt, now);
}

std::optional<QString> ContinuityTapAnswer::stillTrue(const ContinuitySessionState* row,
                                                       const std::optional<QDateTime>& refreshedAt,
                                                       const QDateTime& now) const
{
    // The limit is inclusive: an answer 60000 ms old still passes, one 60001 ms old is gone.
    if (!now.isValid() || !writtenAt.isValid() || writtenAt.msecsTo(now) > answerWindowSeconds * 1000)
        return std::nullopt;
    // A status read before the tap cannot contradict the answer. One read at the same instant as
    // the tap already counts as newer.
    if (!refreshedAt || *refreshedAt < writtenAt) return text;
    const bool restarting = state == QLatin1String("restarting");
    const bool queued = state == QLatin1String("queued");
    // Other states, "inflight" among them, have no matching row state to compare with, so they
    // last until the window ends.
    if (!restarting && !queued) return text;
    if (!row) return text;
    using K = ContinuitySessionState::Kind;
    if (row->state.kind == K::updated) return std::nullopt;
    if (restarting)
        return row->state.kind == K::updatePending && tapAnswerTextIs(row->queueState, "restarting")
            ? std::optional<QString>(text)
            : std::nullopt;
    // A changed wait reason makes the stored text outdated. A missing reason and an empty one
    // count as equal.
    if (tapAnswerQueuedByHand(*row) && row->waitReason.value_or(QString()) == waitReason.value_or(QString()))
        return text;
    return std::nullopt;
}

ContinuityRowFeedback ContinuityRowFeedback::make(const std::optional<ContinuityTapAnswer>& answer,
                                                  const std::optional<ContinuitySessionState>& entry,
                                                  const std::optional<QDateTime>& refreshedAt, const QDateTime& now)
{
    return make(answer, entry ? &*entry : nullptr, refreshedAt, now);
}

ContinuityRowFeedback ContinuityRowFeedback::make(const std::optional<ContinuityTapAnswer>& answer,
                                                  const ContinuitySessionState* entry,
                                                  const std::optional<QDateTime>& refreshedAt, const QDateTime& now)
{
    using K = ContinuitySessionState::Kind;
    if (!entry) {
        if (answer)
            if (std::optional<QString> text = answer->stillTrue(nullptr, refreshedAt, now); text && !text->isEmpty())
                return {text};
        return {};
    }
    // The order of the checks below is the ranking. A restart the status reports comes first, and
    // a finished update hides even an answer that is still within its window.
    if (entry->state.kind == K::updatePending && tapAnswerTextIs(entry->queueState, "restarting"))
        return {ContinuityRowPresentation::updateDetail(*entry)};
    if (entry->state.kind == K::updated) return {};
    std::optional<QString> held;
    if (answer) held = answer->stillTrue(entry, refreshedAt, now);
    const bool heldIsNonEmpty = held && !held->isEmpty();
    // A confirmed answer outranks the row's own queue line, while "inflight" and other texts are
    // used only after that line has had its turn.
    if (answer && (answer->state == QLatin1String("restarting") || answer->state == QLatin1String("queued")) &&
        heldIsNonEmpty)
        return {held};
    // The version text is appended to either the presented wait reason or the fallback sentence.
    if (tapAnswerQueuedByHand(*entry))
        return {ContinuityRowPresentation::waitLine(entry->waitReason)
                    .value_or(QStringLiteral("Waiting until this session is idle")) +
                ContinuityRowPresentation::versionText(entry->toVersion)};
    if (heldIsNonEmpty) return {held};
    return {};
}

} // namespace tolvane
