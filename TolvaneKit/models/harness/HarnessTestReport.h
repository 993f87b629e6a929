#pragma once
// A CLI self-test's report as the home server keeps it: whether it still
// runs, when it started and finished (texts as the server wrote them), every
// step with its status and detail, an optional terminal session and the
// server's error from saving the report. Decoded only; a listed key of the
// wrong type fails the whole answer. `HarnessTestEnvelope` is the answer of
// both test routes: {"report": …}, where a missing or null report is a valid
// "never tested".

#include <QtCore/QHash>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct HarnessTestReport {
    struct Step {
        QString key;
        QString label;
        /// "pass", "fail", "na", "skip", "pending" or any other text, kept as it is.
        QString status;
        std::optional<QString> detail;

        const QString& id() const { return key; }
        /// ✓ ✗ – · … for the known statuses, "?" for any other.
        QString mark() const;
        /// "passed", "failed", "not supported", "skipped", "running", or the status itself.
        QString word() const;

        static Step fromJson(const QJsonValue& value, const QString& path = {});
        friend bool operator==(const Step&, const Step&) = default;
    };
    struct Terminal {
        QString machine;
        QString cli;
        QString id;
        static Terminal fromJson(const QJsonValue& value, const QString& path = {});
        friend bool operator==(const Terminal&, const Terminal&) = default;
    };

    std::optional<QString> testId;
    QString id;
    std::optional<QString> label;
    QString machine;
    bool running = false;
    std::optional<QString> startedAt;
    std::optional<QString> finishedAt;
    QList<Step> steps;
    std::optional<Terminal> terminal;
    std::optional<QString> saveError;

    static const QHash<QString, QString>& marks();
    static const QHash<QString, QString>& words();
    /// "<label> <mark>" per step joined by " · "; empty without steps.
    QString summaryLine() const;

    static HarnessTestReport fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const HarnessTestReport&, const HarnessTestReport&) = default;
};

struct HarnessTestEnvelope {
    std::optional<HarnessTestReport> report;
    static HarnessTestEnvelope fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace tolvane
