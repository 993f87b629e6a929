#pragma once
// The short-lived answer of a restart-now tap on a session row, and the one
// feedback line a row shows: the tap answer while the status does not
// contradict it, or what the status itself says about a restart under way
// or queued. Pure values and rules.

#include "TolvaneKit/models/continuity/ContinuitySessionState.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct ContinuityTapAnswer {
    /// An answer older than this is never shown.
    static constexpr qint64 answerWindowSeconds = 60;

    QString text;
    QDateTime writtenAt;
    /// "restarting", "queued", the placeholder "inflight", or another server text.
    QString state;
    std::optional<QString> waitReason;

    /// The placeholder stored the moment the owner taps.
    static ContinuityTapAnswer inflight(const QDateTime& now);

    /// `text` while the answer still holds against `row` (the latest status's
    /// row) read at `refreshedAt`; none once it is stale or contradicted.
    std::optional<QString> stillTrue(const std::optional<ContinuitySessionState>& row,
                                     const std::optional<QDateTime>& refreshedAt, const QDateTime& now) const;
    /// The same against a row read in place (null: none).
    std::optional<QString> stillTrue(const ContinuitySessionState* row, const std::optional<QDateTime>& refreshedAt,
                                     const QDateTime& now) const;

    bool operator==(const ContinuityTapAnswer&) const = default;
};

struct ContinuityRowFeedback {
    /// None: no feedback line.
    std::optional<QString> line;

    static ContinuityRowFeedback make(const std::optional<ContinuityTapAnswer>& answer,
                                      const std::optional<ContinuitySessionState>& entry,
                                      const std::optional<QDateTime>& refreshedAt, const QDateTime& now);
    /// The same for an entry read in place (null: none).
    static ContinuityRowFeedback make(const std::optional<ContinuityTapAnswer>& answer, const ContinuitySessionState* entry,
                                      const std::optional<QDateTime>& refreshedAt, const QDateTime& now);

    bool operator==(const ContinuityRowFeedback&) const = default;
};

} // namespace tolvane
