// The decoders of the helper model answers and the change bodies.
#include "TolvaneKit/models/helpermodels/HelperModelBodies.h"
#include "TolvaneKit/models/helpermodels/HelperModelsResponse.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {

// A row may come without a limit, but a limit that is present must carry "at".
HelperModelRow::LastLimit HelperModelRow::LastLimit::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"at")};
}

// The seven keys from "cli" to "enabled" are required. The four after them stay unset when the
// answer omits them, so a caller can tell an absent "custom" or "userOrdered" from a false one.
HelperModelRow HelperModelRow::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HelperModelRow row;
    row.cli = r.required<QString>(u"cli");
    row.cliLabel = r.required<QString>(u"cliLabel");
    row.id = r.required<QString>(u"id");
    row.label = r.required<QString>(u"label");
    row.tier = r.required<QString>(u"tier");
    row.priority = r.required<qint64>(u"priority");
    row.enabled = r.required<bool>(u"enabled");
    row.lastLimit = r.optional<LastLimit>(u"lastLimit");
    row.custom = r.optional<bool>(u"custom");
    row.rank = r.optional<qint64>(u"rank");
    row.userOrdered = r.optional<bool>(u"userOrdered");
    return row;
}

HelperAddChoice::Model HelperAddChoice::Model::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // The braces fill the record by position, so these reads must keep the order in which the type
    // takes its values. Swapping "id" and "label" would still compile and silently mix up the two
    // texts.
    return {r.required<QString>(u"id"), r.required<QString>(u"label"), r.optional<QString>(u"group")};
}

HelperAddChoice HelperAddChoice::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // The model list is required but may be empty; a CLI with nothing to add still decodes when it
    // sends [].
    return {r.required<QString>(u"cli"), r.required<QString>(u"cliLabel"), r.required<QList<Model>>(u"models")};
}

HelperUnavailableRow HelperUnavailableRow::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"cli"), r.required<QString>(u"id"), r.required<QString>(u"label"),
            r.optional<QString>(u"reason")};
}

// Builds the sentence shown for a hidden model from its label and reason. With the label "Alpha"
// and the reason "cli_missing" it gives "Alpha is hidden: its CLI is not installed."
QString HelperUnavailableRow::line() const
{
    QString why = QStringLiteral("it is not available");
    // An unset reason compares unequal to both codes, so an absent reason and an unknown one both
    // keep the general wording set above.
    if (reason == QLatin1String("provider_missing")) why = QStringLiteral("set up its provider in OpenCode");
    else if (reason == QLatin1String("cli_missing")) why = QStringLiteral("its CLI is not installed");
    return label + QStringLiteral(" is hidden: ") + why + QLatin1Char('.');
}

// Gives a hidden model the shape of an ordinary row. The server sends just four values for it, so
// the rest are fixed here: tier "flash", priority 0, switched off and marked custom. The CLI
// label, last limit, rank and user-ordered mark are not filled in, so code that shows such a row
// must not count on them.
HelperModelRow HelperUnavailableRow::asRow() const
{
    HelperModelRow row;
    row.cli = cli;
    row.id = id;
    row.label = label;
    row.tier = QStringLiteral("flash");
    row.priority = 0;
    row.enabled = false;
    row.custom = true;
    return row;
}

HelperModelChoice HelperModelChoice::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"id"), r.required<QString>(u"modelSource")};
}

HelperModelsResponse HelperModelsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HelperModelsResponse answer;
    answer.models = r.required<QList<HelperModelRow>>(u"models");
    answer.lookupChoices = r.required<QList<HelperModelRow>>(u"lookupChoices");
    answer.lookupModel = r.optional<HelperModelChoice>(u"lookupModel");
    answer.addChoices = r.optional<QList<HelperAddChoice>>(u"addChoices");
    // Falling back to an empty list lets a caller loop over the hidden models without a check, at
    // the price of no longer knowing whether the key was sent.
    answer.unavailable = r.optional<QList<HelperUnavailableRow>>(u"unavailable").value_or(QList<HelperUnavailableRow>());
    return answer;
}

QByteArray LookupModelBody::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("lookupModel"), lookupModel);
    return w.toOrderedBytes();
}

// This body has no "action" key, unlike those of add, remove and reorder; the "enabled" value
// itself carries the change.
QByteArray HelperModelToggleBody::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("cli"), cli).set(QStringLiteral("id"), id).set(QStringLiteral("enabled"), enabled);
    return w.toOrderedBytes();
}

// A model is named by its CLI and id together, as in the toggle, remove and reorder bodies.
QByteArray HelperModelAddBody::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("action"), QStringLiteral("add")).set(QStringLiteral("cli"), cli).set(QStringLiteral("id"), id);
    // The test is for a set label, not a filled one: an unset label leaves the key out, while a
    // set but empty one is sent as "".
    if (label) w.set(QStringLiteral("label"), *label);
    return w.toOrderedBytes();
}

QByteArray HelperModelRemoveBody::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("action"), QStringLiteral("remove")).set(QStringLiteral("cli"), cli).set(QStringLiteral("id"), id);
    return w.toOrderedBytes();
}

// Position in the array is the whole message: the items carry no rank of their own, so they must
// be appended in the sequence of `order`. An empty `order` still sends "order": [].
QByteArray HelperModelReorderBody::toJsonBytes() const
{
    QJsonArray items;
    for (const OrderItem& item : order) {
        json::ObjectWriter one;
        one.set(QStringLiteral("cli"), item.cli).set(QStringLiteral("id"), item.id);
        items.append(one.toObject());
    }
    json::ObjectWriter w;
    w.set(QStringLiteral("action"), QStringLiteral("reorder")).set(QStringLiteral("order"), QJsonValue(items));
    return w.toOrderedBytes();
}

} // namespace tolvane
