#pragma once
// One request measured against a time budget: its phase, when it started,
// how far a progress bar stands and the sentence for a time-out. It holds no
// timer; views ask it with the current time. Times are monotonic uptime in
// milliseconds (Clock::uptimeMs), so a wall-clock change never moves a bar.

#include <QtCore/QString>

#include <exception>
#include <optional>

namespace tolvane {

struct RequestProgress {
    enum class Phase { idle, running, succeeded, failed };

    /// The fraction at which the bar stops while the request still runs.
    static constexpr double ceiling = 0.95;

    Phase phase = Phase::idle;
    std::optional<qint64> startedAt; // uptime ms
    double budget = 0;               // seconds
    std::optional<QString> failureMessage;

    /// Running from `nowMs`, with a budget of at least 0.1 s; the failure text stays.
    void start(double budgetSeconds, qint64 nowMs);
    /// Succeeded; the failure text is cleared.
    void succeed();
    /// Failed with `message`; start and budget stay.
    void fail(const QString& message);
    /// Idle without a start; budget and failure text stay.
    void reset();

    bool isRunning() const { return phase == Phase::running; }
    /// Seconds since the start, never below 0; 0 without a start.
    double elapsed(qint64 nowMs) const;
    /// 0 idle, 1 succeeded, else min(ceiling, ceiling x elapsed / budget) (not a number: the ceiling).
    double fraction(qint64 nowMs) const;
    /// The fraction as a whole percent, rounded down: 0 to 95 while running, 100 on success.
    int percent(qint64 nowMs) const;
    /// Running and at least the budget has passed.
    bool hasTimedOut(qint64 nowMs) const;

    /// "<subject> didn't answer in <seconds rounded, halves away from zero> s."
    static QString timeoutMessage(const QString& subject, double seconds);
    /// (The field above holds the shown text; this builds one.)
    /// The time-out sentence for `budget` when `isTimeout` holds; for an
    /// answer that came but could not be used, "<subject> answered something
    /// unexpected." (a malformed or wrongly shaped answer) or "The answer from
    /// <subject> was too large."; else "Couldn't reach <subject>: <the
    /// error's own text>".
    static QString failureMessageFor(const QString& subject, const std::exception& error, double budget);
    static QString failureMessageFor(const QString& subject, std::exception_ptr error, double budget);
    static QString unexpectedAnswerMessage(const QString& subject);
    static QString tooLargeMessage(const QString& subject);
    /// A transport failure worded exactly "The request timed out.", or a
    /// URL-loading failure with code -1001. Any other transport text is not.
    static bool isTimeout(const std::exception& error);
    static bool isTimeout(std::exception_ptr error);

    bool operator==(const RequestProgress&) const = default;
};

} // namespace tolvane
