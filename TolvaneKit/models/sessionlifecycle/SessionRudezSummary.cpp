/*
 * Carries a linked agent between JSON and a value type, and derives from it whether there is
 * something to link to and what caption to show. Fields stay optional in both directions, so a key
 * absent on reading is absent on writing too.
 */
#include "TolvaneKit/models/sessionlifecycle/SessionRudezSummary.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/CLIKind.h"

#include <QtCore/QStringList>
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

SessionRudezSummary SessionRudezSummary::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return SessionRudezSummary{r.optional<QString>(u"machine"), r.optional<QString>(u"cli"),
                               r.optional<QString>(u"id"),      r.optional<QString>(u"title"),
                               r.optional<QString>(u"model"),   r.optional<QString>(u"cliLabel"),
                               r.optional<QString>(u"modelLabel")};
}

QJsonObject SessionRudezSummary::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("machine"), machine);
    w.setOptional(QStringLiteral("cli"), cli);
    w.setOptional(QStringLiteral("id"), id);
    w.setOptional(QStringLiteral("title"), title);
    w.setOptional(QStringLiteral("model"), model);
    w.setOptional(QStringLiteral("cliLabel"), cliLabel);
    w.setOptional(QStringLiteral("modelLabel"), modelLabel);
    return w.toObject();
}

bool SessionRudezSummary::hasLink() const
{
    return (title && !title->isEmpty()) || id.has_value();
}

std::optional<QString> SessionRudezSummary::caption() const
{
    // An empty label counts as missing, and each half falls back on its own. With cliLabel "", a
    // cli and modelLabel "Fast", the caption is the CLI's display name, the dot and "Fast".
    QString cliPart;
    if (cliLabel && !cliLabel->isEmpty()) cliPart = *cliLabel;
    else if (cli) cliPart = CLIKind(*cli).displayName();
    const QString modelPart = (modelLabel && !modelLabel->isEmpty()) ? *modelLabel : model.value_or(QString());
    QStringList parts;
    if (!cliPart.isEmpty()) parts.append(cliPart);
    if (!modelPart.isEmpty()) parts.append(modelPart);
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" \u00B7 "));
}

size_t qHash(const SessionRudezSummary& s, size_t seed)
{
    // A new field enters the defaulted equality by itself but has to be added here by hand.
    // Leaving it out keeps equal values hashing equally and only causes more collisions.
    return ValueHash::combine(seed, s.machine, s.cli, s.id, s.title, s.model, s.cliLabel, s.modelLabel);
}

} // namespace tolvane
