#pragma once
// The records of a session's side panel as the session-rail routes send them:
// the summary counts, to-dos (with the tests they ask the owner to try),
// pages, files and links, helper sessions and tests, and the snapshot that
// gathers them. Plain values copied freely; lists keep the server's order.
//
// Reading: every field is read in one of three modes. Required: missing,
// null or of another type fails the record (JsonError with the key path).
// Optional: missing or null is absent, another type fails. Default X:
// missing, null or unreadable gives X. `RailSummary` never fails (but for a
// value that is no object); `RailTodo` and `RailHelper` fail only for their
// "id". Timestamps stay the server's text; only `RailTime` reads them.

#include "TolvaneKit/models/organizer/RailQuestions.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

/// One session of the fleet: the panel's own, or a helper.
struct RailSessionRef {
    QString machine;
    QString cli;
    QString id;
    std::optional<QString> title;

    /// Strict: "machine", "cli", "id" required; "title" optional.
    static RailSessionRef fromJson(const QJsonValue& value, const QString& path);
    /// "machine", "cli", "id", and "title" only when present.
    QJsonObject toJson() const;
    bool operator==(const RailSessionRef&) const = default;
};

struct RailSummary {
    qint64 todosOpen = 0;
    qint64 pagesWaiting = 0;
    qint64 files = 0;
    qint64 helpersActive = 0;
    qint64 testsOpen = 0;
    std::optional<qint64> todosForVesk;
    std::optional<qint64> questionsWaiting;

    /// `todosForVesk` (else `todosOpen`) + `testsOpen` + `pagesWaiting` +
    /// `questionsWaiting` (else 0).
    qint64 badge() const;

    /// Every count tolerant: a value that is no whole number takes the default.
    static RailSummary fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const RailSummary&) const = default;
};

enum class RailTodoState { open, working, needsYou, done };

namespace RailTodoStates {
/// "open", "working", "needs_you", "done".
QString rawValue(RailTodoState state);
std::optional<RailTodoState> fromRawValue(const QString& raw);
/// "Open", "Working", "Needs you", "Done".
QString label(RailTodoState state);
} // namespace RailTodoStates

/// A test that a to-do asks the owner to run.
struct RailVeskToTest {
    QString what;
    std::optional<QString> where;
    std::optional<QString> expect;

    static RailVeskToTest fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const RailVeskToTest&) const = default;
};

/// The owner's name on the wire: a to-do for, or added by, the owner.
inline constexpr const char* kRailOwnerMarker = "vesk";

struct RailTodo {
    QString id;
    QString text;
    QString quote;
    RailTodoState state = RailTodoState::open;
    QString source = QStringLiteral("agent");
    std::optional<RailSessionRef> helper;
    std::optional<QString> parentId;
    QList<RailVeskToTest> veskToTest;
    /// JSON key "for".
    QString forOwner;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QString> doneAt;

    /// `forOwner` is exactly "vesk", or empty with the state `needsYou`.
    bool isForVesk() const;

    static RailTodo fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const RailTodo&) const = default;
};

struct RailPage {
    QString pageId;
    QString title;
    QString url;
    std::optional<QString> updatedAt;
    bool waiting = false;

    static RailPage fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const RailPage&) const = default;
};

struct RailFile {
    QString name;
    QString url;
    std::optional<qint64> size;
    std::optional<QString> at;
    std::optional<QString> eventId;

    static RailFile fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const RailFile&) const = default;
};

struct RailSessionFile {
    QString path;
    QString name;
    std::optional<QString> folder;
    std::optional<qint64> size;
    std::optional<QString> at;
    std::optional<QString> eventId;

    static RailSessionFile fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const RailSessionFile&) const = default;
};

struct RailLink {
    QString url;
    std::optional<QString> label;
    std::optional<QString> at;
    std::optional<QString> eventId;

    static RailLink fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const RailLink&) const = default;
};

/// The files answer; its lists are read strictly (one bad element fails all).
struct RailFiles {
    QList<RailFile> files;
    QList<RailLink> links;
    std::optional<QList<RailSessionFile>> sessionFiles;

    static RailFiles fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const RailFiles&) const = default;
};

/// A helper session working for this session.
struct RailHelper {
    QString machine = QStringLiteral("server");
    QString cli;
    QString id;
    QString title;
    std::optional<QString> task;
    QString status = QStringLiteral("working");
    /// Always one of "needs_you", "working", "idle", "done".
    QString group = QStringLiteral("working");
    std::optional<QString> lastReport;
    std::optional<QString> at;
    std::optional<QString> lastActivityAt;

    /// `lastActivityAt`, else `at`.
    const std::optional<QString>& activityAt() const { return lastActivityAt ? lastActivityAt : at; }
    /// The group from the raw "group" and "status" texts (see the reading rule).
    static QString normalizedGroup(const std::optional<QString>& rawGroup, const QString& status);

    static RailHelper fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const RailHelper&) const = default;
};

enum class RailTestResult { ok, problem, cantTest, unknown };

namespace RailTestResults {
/// "ok", "problem", "cant_test", "unknown".
QString rawValue(RailTestResult result);
std::optional<RailTestResult> fromRawValue(const QString& raw);
/// Absent, empty and unknown texts give `unknown`.
RailTestResult fromRawValueOrUnknown(const std::optional<QString>& raw);
/// A single JSON value: any value that is no known text gives `unknown`.
RailTestResult fromJson(const QJsonValue& value);
/// "Working", "Not working", "Can't test", "Unknown".
QString label(RailTestResult result);
} // namespace RailTestResults

struct RailTest {
    QString id;
    QString what;
    std::optional<QString> where;
    std::optional<QString> expect;
    std::optional<RailSessionRef> helper;
    std::optional<QString> result;
    std::optional<QString> note;
    std::optional<QString> at;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    /// None while `result` is absent or empty; else its case, or `unknown`.
    std::optional<RailTestResult> testResult() const;
    bool isAnswered() const { return result && !result->isEmpty(); }

    /// Strict throughout: a "helper" without one of its keys fails the test.
    static RailTest fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const RailTest&) const = default;
};

/// Everything the panel shows of one session; filled by the store from
/// separate answers. The empty snapshot holds present, empty session files.
struct RailSnapshot {
    RailSummary summary;
    QList<RailTodo> todos;
    QList<RailTodo> older;
    QList<RailPage> pages;
    RailFiles files{{}, {}, QList<RailSessionFile>()};
    QList<RailHelper> helpers;
    QList<RailTest> tests;
    QList<RailQuestion> questions;

    bool operator==(const RailSnapshot&) const = default;
};

} // namespace tolvane
