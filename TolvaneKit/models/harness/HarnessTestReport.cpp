/*
 * Decodes a self-test report and turns its steps into short display text. Statuses stay free text
 * from decoding onwards and are looked up only when shown, so a status the tables do not know
 * still decodes and displays. The envelope reader wraps the report reader, which in turn reads the
 * steps and the terminal.
 */
#include "TolvaneKit/models/harness/HarnessTestReport.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

const QHash<QString, QString>& HarnessTestReport::marks()
{
    // Built once on first use and shared by reference afterwards. Its keys match those of words();
    // a status added to one table alone would get a mark without a proper word, or the reverse.
    static const QHash<QString, QString> table{{QStringLiteral("pass"), QStringLiteral("\u2713")},
                                               {QStringLiteral("fail"), QStringLiteral("\u2717")},
                                               {QStringLiteral("na"), QStringLiteral("\u2013")},
                                               {QStringLiteral("skip"), QStringLiteral("\u00B7")},
                                               {QStringLiteral("pending"), QStringLiteral("\u2026")}};
    return table;
}

const QHash<QString, QString>& HarnessTestReport::words()
{
    static const QHash<QString, QString> table{{QStringLiteral("pass"), QStringLiteral("passed")},
                                               {QStringLiteral("fail"), QStringLiteral("failed")},
                                               {QStringLiteral("na"), QStringLiteral("not supported")},
                                               {QStringLiteral("skip"), QStringLiteral("skipped")},
                                               {QStringLiteral("pending"), QStringLiteral("running")}};
    return table;
}

QString HarnessTestReport::Step::mark() const
{
    // An unknown status such as "blocked" shows "?" here while word() returns "blocked", so the
    // pair still tells the reader what the server sent.
    return marks().value(status, QStringLiteral("?"));
}

QString HarnessTestReport::Step::word() const
{
    return words().value(status, status);
}

QString HarnessTestReport::summaryLine() const
{
    QStringList pieces;
    // "Install" passed and "Launch" failed give "Install ✓ · Launch ✗". The separator's dot is
    // also the mark for "skip", so a skipped "Login" before a passed "Launch" reads "Login · ·
    // Launch ✓".
    for (const Step& step : steps) pieces.append(step.label + QLatin1Char(' ') + step.mark());
    return pieces.join(QStringLiteral(" \u00B7 "));
}

HarnessTestReport::Step HarnessTestReport::Step::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Filled by position: key, label, status, detail. The first three are all texts, so a changed
    // field order would compile and mix them up.
    return {r.required<QString>(u"key"), r.required<QString>(u"label"), r.required<QString>(u"status"),
            r.optional<QString>(u"detail")};
}

HarnessTestReport::Terminal HarnessTestReport::Terminal::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"machine"), r.required<QString>(u"cli"), r.required<QString>(u"id")};
}

HarnessTestReport HarnessTestReport::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Assigned by name, so the order of the struct's fields does not matter here, unlike in Step
    // and Terminal.
    HarnessTestReport report;
    report.testId = r.optional<QString>(u"testId");
    report.id = r.required<QString>(u"id");
    report.label = r.optional<QString>(u"label");
    report.machine = r.required<QString>(u"machine");
    report.running = r.required<bool>(u"running");
    report.startedAt = r.optional<QString>(u"startedAt");
    report.finishedAt = r.optional<QString>(u"finishedAt");
    report.steps = r.required<QList<Step>>(u"steps");
    report.terminal = r.optional<Terminal>(u"terminal");
    report.saveError = r.optional<QString>(u"saveError");
    return report;
}

HarnessTestEnvelope HarnessTestEnvelope::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<HarnessTestReport>(u"report")};
}

} // namespace tolvane
