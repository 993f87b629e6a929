#pragma once
// The records of the agent-check routes under "/api/verify/": the settings
// (read and written whole), the spend, the nightly full-suite report with its
// triage, and one model catalogue per checking role. Decoding is strict: a
// required key missing or null, or any present value of the wrong type
// (numbers written as strings included), fails the whole answer with the key
// path. Unknown string values are kept and sent back as they came.

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct VerifyBestOfN {
    QString mode = QStringLiteral("ui-cross-platform");
    qint64 n = 2;

    static VerifyBestOfN fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const VerifyBestOfN&) const = default;
};

struct VerifySettings {
    bool enabled = true;
    QString enforcement = QStringLiteral("block");
    QString judgeModel;
    QString reviewerModel;
    QString tuningModel;
    double nightlyBudgetUsd = 5.0;
    double monthlyJudgeBudgetUsd = 20.0;
    VerifyBestOfN bestOfN;

    static VerifySettings fromJson(const QJsonValue& value, const QString& path = {});
    /// All eight keys, "bestOfN" nested with both of its keys.
    QByteArray toJsonBytes() const;
    bool operator==(const VerifySettings&) const = default;
};

struct VerifySettingsEnvelope {
    VerifySettings settings;
    static VerifySettingsEnvelope fromJson(const QJsonValue& value, const QString& path = {});
};

struct VerifySpend {
    double monthToDateJudgeUsd = 0;
    double monthlyJudgeBudgetUsd = 0;
    double tonightTuningUsd = 0;
    double nightlyBudgetUsd = 0;
    static VerifySpend fromJson(const QJsonValue& value, const QString& path = {});
};

struct VerifyFullSuite {
    QString status;
    qint64 passed = 0;
    qint64 failed = 0;
    qint64 total = 0;
    std::optional<QString> completedAt;
    static VerifyFullSuite fromJson(const QJsonValue& value, const QString& path = {});
};

struct VerifyClassCounts {
    qint64 A = 0;
    qint64 B = 0;
    qint64 C = 0;
    qint64 D = 0;
    static VerifyClassCounts fromJson(const QJsonValue& value, const QString& path = {});
};

struct VerifyFailureBacklog {
    QString file;
    std::optional<QString> classification; // travels under "class"
    std::optional<qint64> failures;
    std::optional<QString> reason;
    std::optional<QStringList> tests;
    static VerifyFailureBacklog fromJson(const QJsonValue& value, const QString& path = {});
};

struct VerifyTriage {
    std::optional<VerifyClassCounts> classes;
    std::optional<QList<VerifyFailureBacklog>> backlog;
    static VerifyTriage fromJson(const QJsonValue& value, const QString& path = {});
};

struct VerifyFullSuiteEnvelope {
    std::optional<VerifyFullSuite> report;
    std::optional<VerifyTriage> triage;
    static VerifyFullSuiteEnvelope fromJson(const QJsonValue& value, const QString& path = {});
};

struct VerifyModel {
    QString id;
    QString name;
    bool isPinned = false; // never read from the wire
    static VerifyModel fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const VerifyModel&) const = default;
};

struct VerifyModelCatalog {
    std::optional<QStringList> pinned;
    QList<VerifyModel> models;
    static VerifyModelCatalog fromJson(const QJsonValue& value, const QString& path = {});
};

namespace VerifyCatalogs {

/// The checking roles, in the order their catalogues are read.
QStringList roles();
/// Pinned ids first (in pinned order, named from the models, by the id when
/// none has it, marked pinned), then the other models; each id once, the
/// first model of a repeated id kept.
QList<VerifyModel> mergedModels(const VerifyModelCatalog& catalog);

} // namespace VerifyCatalogs

} // namespace tolvane

namespace tolvane::VerifyReportText {

/// "Failed · 120 passed · 3 failed out of 123" (each word of the status capitalised).
QString summary(const VerifyFullSuite& report);
/// "A 1 · B 0 · C 2 · D 0".
QString classes(const VerifyClassCounts& counts);
/// file + " · " + count + " failures"; the count is `failures`, else the number of tests, else 0.
QString backlogLabel(const VerifyFailureBacklog& entry);
/// The meter's filled share: value / limit capped to 0…1, 0 for a limit ≤ 0.
double meterFraction(double value, double limit);

} // namespace tolvane::VerifyReportText
