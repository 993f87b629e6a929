#pragma once
// Which failures of one repeated rail load the owner sees: sign-in failures
// and time-outs at once, ordinary failures once they last two attempts and
// 8 seconds, failures that look like a restarting server after 60 seconds; a
// success clears everything and a cancellation changes nothing. Times are
// monotonic uptime in milliseconds (Clock::uptimeMs).

#include <QtCore/QString>

#include <exception>
#include <optional>

namespace tolvane {

struct RailErrorPolicy {
    struct Outcome {
        enum class Kind { authFailure, timedOut, restartFailure, failure, cancelled, success };
        Kind kind = Kind::success;
        QString text; // empty for cancelled and success

        static Outcome authFailure(QString text) { return {Kind::authFailure, std::move(text)}; }
        static Outcome timedOut(QString text) { return {Kind::timedOut, std::move(text)}; }
        static Outcome restartFailure(QString text) { return {Kind::restartFailure, std::move(text)}; }
        static Outcome failure(QString text) { return {Kind::failure, std::move(text)}; }
        static Outcome cancelled() { return {Kind::cancelled, {}}; }
        static Outcome success() { return {Kind::success, {}}; }

        bool operator==(const Outcome&) const = default;
    };

    static constexpr qint64 graceWindowMs = 8'000;
    static constexpr qint64 restartGraceWindowMs = 60'000;
    static constexpr qint64 minimumConsecutiveFailures = 2;

    std::optional<qint64> firstFailureAt; // uptime ms
    qint64 consecutiveFailures = 0;
    std::optional<QString> displayedMessage;

    /// Records one load's outcome at `nowMs`; returns the text to show, or
    /// nothing to show nothing.
    std::optional<QString> record(const Outcome& outcome, qint64 nowMs);

    /// Cancelled, else sign-in failure, else restart-like, else an ordinary
    /// failure; `message` becomes the outcome's text.
    static Outcome outcome(const std::exception& error, const QString& message);
    static Outcome outcome(std::exception_ptr error, const QString& message);
    /// A restarting or briefly unreachable server: an HTML page, a 502-504
    /// without a server message, a refused or lost connection, a restarting
    /// server, or a URL-loading failure -1004 / -1005.
    static bool isRestartFailure(const std::exception& error);
    /// HTTP 302, 401 or 403, or not signed in.
    static bool isAuthFailure(const std::exception& error);

    bool operator==(const RailErrorPolicy&) const = default;
};

} // namespace tolvane
