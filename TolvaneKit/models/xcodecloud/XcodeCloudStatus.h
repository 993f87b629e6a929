#pragma once
// The home server's Xcode Cloud state: the answer of
// "/api/home/xcode-cloud/status" (the apps of its catalogue, each with its
// setup steps, newest run and build and the values to type into App Store
// Connect) and of "/api/home/xcode-cloud/fill". Decoding only: a required
// key missing or null, or any value of the wrong type, fails the whole answer.

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

/// One setup step of an app: "done", "todo", or anything else (an open question).
struct XcodeCloudStep {
    std::optional<QString> state;
    std::optional<QString> detail;
    static XcodeCloudStep fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const XcodeCloudStep&) const = default;
};

struct XcodeCloudApp {
    struct Repo {
        std::optional<QString> owner;
        std::optional<QString> name;
        static Repo fromJson(const QJsonValue& value, const QString& path);
        bool operator==(const Repo&) const = default;
    };
    struct Run {
        std::optional<qint64> number;
        std::optional<QString> completionStatus;
        std::optional<QString> executionProgress;
        static Run fromJson(const QJsonValue& value, const QString& path);
        bool operator==(const Run&) const = default;
    };
    struct Build {
        std::optional<QString> version;
        std::optional<QString> processingState;
        static Build fromJson(const QJsonValue& value, const QString& path);
        bool operator==(const Build&) const = default;
    };

    QString bundleId;
    std::optional<QString> name;
    std::optional<QMap<QString, XcodeCloudStep>> steps;
    std::optional<Repo> repo;
    std::optional<QString> containerFilePath;
    std::optional<QString> scheme;
    std::optional<QString> kitBranch;
    std::optional<QString> notes;
    std::optional<QString> error;
    std::optional<Run> latestRun;
    std::optional<Build> latestBuild;
    std::optional<QString> signingNote;

    const QString& id() const { return bundleId; }
    /// Steps whose state is exactly "done".
    int completed() const;
    /// The state of the step `key`, none when the step or its state is missing.
    std::optional<QString> stepState(const QString& key) const;

    static XcodeCloudApp fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const XcodeCloudApp&) const = default;
};

struct XcodeCloudStatus {
    struct Refresh {
        bool running = false;
        static Refresh fromJson(const QJsonValue& value, const QString& path);
        bool operator==(const Refresh&) const = default;
    };

    QList<XcodeCloudApp> apps;
    std::optional<bool> canWrite;
    std::optional<QString> checkedAt;
    std::optional<Refresh> refresh;

    static XcodeCloudStatus fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const XcodeCloudStatus&) const = default;
};

struct XcodeCloudFillReply {
    std::optional<QString> workflowId;
    std::optional<QString> runId;
    std::optional<qint64> number;
    std::optional<qint64> buildNumber;
    std::optional<QString> runError;

    /// "Workflow W saved", " · Build number: N" when given, then " · run #R
    /// started" with a run (R 0 when unnumbered) or " · no run started yet".
    QString notice() const;

    static XcodeCloudFillReply fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const XcodeCloudFillReply&) const = default;
};

} // namespace tolvane
