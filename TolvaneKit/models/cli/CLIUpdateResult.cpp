/*
 * Converts the outcome for one CLI from and to JSON and words the text for an unsupported one.
 * Status is kept as free text and compared exactly, so an unknown word passes through both
 * conversions.
 */
#include "TolvaneKit/models/cli/CLIUpdateResult.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

bool CLIUpdateResult::isUnsupported() const
{
    return status == QLatin1String("unsupported");
}

QString CLIUpdateResult::unsupportedText() const
{
    // An absent detail and one of only white space both become empty here, so the separator is
    // never left dangling. A detail of " beta " gives "Not supported yet · beta".
    const QString trimmed = detail.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("Not supported yet");
    return QStringLiteral("Not supported yet \u00B7 ") + trimmed;
}

CLIUpdateResult CLIUpdateResult::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CLIUpdateResult result;
    result.cli = r.required<QString>(u"cli");
    result.status = r.required<QString>(u"status");
    result.before = r.optional<QString>(u"before");
    result.after = r.optional<QString>(u"after");
    result.detail = r.optional<QString>(u"detail");
    return result;
}

QJsonObject CLIUpdateResult::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("cli"), cli);
    w.set(QStringLiteral("status"), status);
    w.setOptional(QStringLiteral("before"), before);
    w.setOptional(QStringLiteral("after"), after);
    w.setOptional(QStringLiteral("detail"), detail);
    return w.toObject();
}

} // namespace tolvane
