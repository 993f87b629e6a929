/*
 * Turns the JSON answers of the agent-check routes into records, writes the settings back, and
 * works out the merged model list and the short report texts. Each fromJson wraps its value in an
 * ObjectReader that carries the key path, and nested records are decoded through the reader by
 * their own fromJson. Settings keys fall back to the defaults in the header, while the other
 * records either require a key or leave it unset. The merge and the text functions work on decoded
 * records alone and keep no state between calls.
 */
#include "TolvaneKit/models/verify/VerifyRecords.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QSet>

namespace tolvane {

VerifyBestOfN VerifyBestOfN::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    VerifyBestOfN b;
    // The fallback passed in is the field's own initial value, so the header stays the one place
    // where defaults are set: without an "n" the record keeps 2.
    b.mode = r.value<QString>(u"mode", b.mode);
    b.n = r.value<qint64>(u"n", b.n);
    return b;
}

VerifySettings VerifySettings::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    VerifySettings s;
    // Every key here has a fallback, so an object holding only "enabled" still yields complete
    // settings. A new field needs a line here and one in toJsonBytes, or a read followed by a
    // write would lose it.
    s.enabled = r.value<bool>(u"enabled", s.enabled);
    s.enforcement = r.value<QString>(u"enforcement", s.enforcement);
    s.judgeModel = r.value<QString>(u"judgeModel", s.judgeModel);
    s.reviewerModel = r.value<QString>(u"reviewerModel", s.reviewerModel);
    s.tuningModel = r.value<QString>(u"tuningModel", s.tuningModel);
    s.nightlyBudgetUsd = r.value<double>(u"nightlyBudgetUsd", s.nightlyBudgetUsd);
    s.monthlyJudgeBudgetUsd = r.value<double>(u"monthlyJudgeBudgetUsd", s.monthlyJudgeBudgetUsd);
    s.bestOfN = r.value<VerifyBestOfN>(u"bestOfN", s.bestOfN);
    return s;
}

QByteArray VerifySettings::toJsonBytes() const
{
    // The nested object is built in its own writer first and handed over as a whole under
    // "bestOfN" at the end. The keys go in by the same names fromJson reads, so written settings
    // can be read back.
    json::ObjectWriter best;
    best.set(QStringLiteral("mode"), bestOfN.mode);
    best.set(QStringLiteral("n"), bestOfN.n);
    json::ObjectWriter w;
    w.set(QStringLiteral("enabled"), enabled);
    w.set(QStringLiteral("enforcement"), enforcement);
    w.set(QStringLiteral("judgeModel"), judgeModel);
    w.set(QStringLiteral("reviewerModel"), reviewerModel);
    w.set(QStringLiteral("tuningModel"), tuningModel);
    w.set(QStringLiteral("nightlyBudgetUsd"), nightlyBudgetUsd);
    w.set(QStringLiteral("monthlyJudgeBudgetUsd"), monthlyJudgeBudgetUsd);
    w.set(QStringLiteral("bestOfN"), best);
    return w.toOrderedBytes();
}

VerifySettingsEnvelope VerifySettingsEnvelope::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Only the wrapper key is required; the keys inside it may be missing, as VerifySettings fills
    // them from its defaults.
    return {r.required<VerifySettings>(u"settings")};
}

VerifySpend VerifySpend::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    VerifySpend s;
    s.monthToDateJudgeUsd = r.required<double>(u"monthToDateJudgeUsd");
    s.monthlyJudgeBudgetUsd = r.required<double>(u"monthlyJudgeBudgetUsd");
    s.tonightTuningUsd = r.required<double>(u"tonightTuningUsd");
    s.nightlyBudgetUsd = r.required<double>(u"nightlyBudgetUsd");
    return s;
}

VerifyFullSuite VerifyFullSuite::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    VerifyFullSuite f;
    f.status = r.required<QString>(u"status");
    f.passed = r.required<qint64>(u"passed");
    f.failed = r.required<qint64>(u"failed");
    f.total = r.required<qint64>(u"total");
    f.completedAt = r.optional<QString>(u"completedAt");
    return f;
}

VerifyClassCounts VerifyClassCounts::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // The braces fill the fields by position, so the order of these reads must follow the
    // declaration order A, B, C, D. All four are the same type, so the compiler would not notice a
    // swap.
    return {r.required<qint64>(u"A"), r.required<qint64>(u"B"), r.required<qint64>(u"C"), r.required<qint64>(u"D")};
}

VerifyFailureBacklog VerifyFailureBacklog::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    VerifyFailureBacklog b;
    b.file = r.required<QString>(u"file");
    b.classification = r.optional<QString>(u"class");
    b.failures = r.optional<qint64>(u"failures");
    b.reason = r.optional<QString>(u"reason");
    b.tests = r.optional<QStringList>(u"tests");
    return b;
}

VerifyTriage VerifyTriage::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<VerifyClassCounts>(u"classes"), r.optional<QList<VerifyFailureBacklog>>(u"backlog")};
}

VerifyFullSuiteEnvelope VerifyFullSuiteEnvelope::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Report and triage are independent: either can be unset while the other is present, so
    // callers have to test each one.
    return {r.optional<VerifyFullSuite>(u"report"), r.optional<VerifyTriage>(u"triage")};
}

VerifyModel VerifyModel::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // A decoded model starts unpinned; the pinned mark is given later by mergedModels, from the
    // catalogue's separate list of ids.
    return {r.required<QString>(u"id"), r.required<QString>(u"name"), false};
}

VerifyModelCatalog VerifyModelCatalog::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<QStringList>(u"pinned"), r.required<QList<VerifyModel>>(u"models")};
}

QStringList VerifyCatalogs::roles()
{
    return {QStringLiteral("judge"), QStringLiteral("reviewer"), QStringLiteral("tuning")};
}

QList<VerifyModel> VerifyCatalogs::mergedModels(const VerifyModelCatalog& catalog)
{
    // QHash::insert replaces an existing value, so the contains test is what lets the first name
    // of a repeated id win, in line with the second loop below, which also keeps the first model.
    QHash<QString, QString> names;
    for (const VerifyModel& m : catalog.models)
        if (!names.contains(m.id)) names.insert(m.id, m.name);
    // Both loops share this set, which drops repeats inside each list and also keeps a pinned
    // model from appearing again among the rest. Pinned [b, x, b] with models [a, b, a] gives b,
    // x, a, where b and x are marked pinned and x, unknown to the models, is named "x".
    QSet<QString> seen;
    QList<VerifyModel> out;
    for (const QString& id : catalog.pinned.value_or(QStringList())) {
        if (seen.contains(id)) continue;
        seen.insert(id);
        out.append({id, names.value(id, id), true});
    }
    for (const VerifyModel& m : catalog.models) {
        if (seen.contains(m.id)) continue;
        seen.insert(m.id);
        out.append(m);
    }
    return out;
}

} // namespace tolvane

namespace tolvane::VerifyReportText {

QString summary(const VerifyFullSuite& report)
{
    // The split keeps empty parts, so repeated spaces come back unchanged in the join. The loop
    // edits the words in place through a reference: "FAILED early" becomes "Failed Early". The
    // total is printed as reported, not added up from passed and failed.
    QStringList words = report.status.split(QLatin1Char(' '));
    for (QString& w : words)
        if (!w.isEmpty()) w = w.left(1).toUpper() + w.mid(1).toLower();
    return words.join(QLatin1Char(' ')) + QStringLiteral(" \u00b7 ") + QString::number(report.passed) +
           QStringLiteral(" passed \u00b7 ") + QString::number(report.failed) + QStringLiteral(" failed out of ") +
           QString::number(report.total);
}

QString classes(const VerifyClassCounts& c)
{
    return QStringLiteral("A %1 \u00b7 B %2 \u00b7 C %3 \u00b7 D %4").arg(c.A).arg(c.B).arg(c.C).arg(c.D);
}

QString backlogLabel(const VerifyFailureBacklog& entry)
{
    // A reported count wins even when it is 0: failures 0 beside three listed tests shows 0, and
    // only an absent count falls back to the list's size.
    const qint64 count = entry.failures ? *entry.failures : entry.tests ? entry.tests->size() : 0;
    return entry.file + QStringLiteral(" \u00b7 ") + QString::number(count) + QStringLiteral(" failures");
}

double meterFraction(double value, double limit)
{
    // The negated comparisons also catch NaN, which compares false with everything and so ends as
    // 0; a plain "limit <= 0" would let it through. This test must come before the division. With
    // a limit of 20, a value of 5 gives 0.25, 30 gives 1 and -5 gives 0.
    if (!(limit > 0)) return 0;
    const double f = value / limit;
    if (!(f > 0)) return 0;
    return f > 1 ? 1 : f;
}

} // namespace tolvane::VerifyReportText
