/*
 * Decodes a catalogue entry from JSON and derives the texts that model lists show and search. Each
 * fromJson wraps its value in an ObjectReader and picks keys by name, with nested objects decoded
 * as their own types. The label methods are computed from the stored fields on each call and keep
 * nothing, so a changed field shows up at once.
 */
#include "TolvaneKit/models/OpenRouterModel.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/ModelSearch.h"

#include <cmath>

namespace tolvane {

OpenRouterModel::Pricing OpenRouterModel::Pricing::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<QString>(u"prompt"), r.optional<QString>(u"completion")};
}

OpenRouterModel::Architecture OpenRouterModel::Architecture::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<QStringList>(u"input_modalities")};
}

OpenRouterModel::Capabilities OpenRouterModel::Capabilities::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<bool>(u"tools"), r.optional<bool>(u"vision"), r.optional<bool>(u"reasoning")};
}

OpenRouterModel OpenRouterModel::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    OpenRouterModel m;
    m.id = r.required<QString>(u"id");
    m.name = r.required<QString>(u"name");
    m.pricing = r.optional<Pricing>(u"pricing");
    m.contextLength = r.optional<qint64>(u"context_length");
    m.provider = r.optional<QString>(u"provider");
    m.aliases = r.optional<QStringList>(u"aliases");
    m.inputModalities = r.optional<QStringList>(u"input_modalities");
    m.architecture = r.optional<Architecture>(u"architecture");
    m.capabilities = r.optional<Capabilities>(u"capabilities");
    m.supportedParameters = r.optional<QStringList>(u"supported_parameters");
    m.group = r.optional<QString>(u"group");
    m.subscription = r.optional<bool>(u"subscription");
    return m;
}

namespace {

QString trimSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin))) ++begin;
    while (end > begin && blank(text.at(end - 1))) --end;
    return text.mid(begin, end - begin).toString();
}

// Empty pieces are skipped, so "/acme/fast" split at "/" still gives "acme". Text made only of
// separators gives an empty string.
QString firstPiece(const QString& text, QChar separator)
{
    const QStringList pieces = text.split(separator, Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

/// Price per million tokens; nullopt when absent or not a finite number.
std::optional<double> perMillion(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value * 1'000'000.0;
}

bool containsAny(const std::optional<QStringList>& list, std::initializer_list<const char*> names)
{
    if (!list) return false;
    // Names are matched as whole entries and with their case: "Tools" does not count as "tools".
    for (const char* name : names)
        if (list->contains(QLatin1String(name))) return true;
    return false;
}

} // namespace

QString OpenRouterModel::display() const
{
    // Only the first colon splits the name, so "Acme: Fast: 2" becomes "Fast: 2".
    const qsizetype colon = name.indexOf(u':');
    if (colon < 0) return name;
    return trimSpacesAndTabs(QStringView(name).mid(colon + 1));
}

QString OpenRouterModel::providerLabel() const
{
    if (provider) return *provider;
    if (name.contains(u':')) return firstPiece(name, u':');
    return firstPiece(id, u'/');
}

QString OpenRouterModel::priceLabel() const
{
    const std::optional<double> in = pricing ? perMillion(pricing->prompt) : std::nullopt;
    const std::optional<double> out = pricing ? perMillion(pricing->completion) : std::nullopt;
    // The negative check comes before the missing-price checks, so one negative price gives
    // "varies" even when the other is absent.
    if ((in && *in < 0) || (out && *out < 0)) return QStringLiteral("varies");
    if (!in && !out) return {};
    if (!in) return QString::asprintf("out $%.2f /M", *out);
    if (!out) return QString::asprintf("in $%.2f /M", *in);
    // Both prices must be present and exactly zero. The test uses the unrounded values, so a price
    // of 0.001 per million is not "free", although it prints as "$0.00".
    if (*in == 0 && *out == 0) return QStringLiteral("free");
    return QString::asprintf("$%.2f / $%.2f per M", *in, *out);
}

QStringList OpenRouterModel::capabilityLabels() const
{
    QStringList labels;
    // Either source is enough: a capability flag of false does not cancel a matching entry in
    // supportedParameters.
    if ((capabilities && capabilities->tools.value_or(false))
        || containsAny(supportedParameters, {"tools", "tool_choice", "function_call"}))
        labels << QStringLiteral("tools");
    // The model's own list wins whenever it is present, even if empty; the architecture's list is
    // read only when the former is absent.
    const std::optional<QStringList> inputs = inputModalities ? inputModalities
        : architecture                                        ? architecture->input_modalities
                                                              : std::nullopt;
    if ((capabilities && capabilities->vision.value_or(false)) || containsAny(inputs, {"image"}))
        labels << QStringLiteral("vision");
    if ((capabilities && capabilities->reasoning.value_or(false)) || containsAny(supportedParameters, {"reasoning"}))
        labels << QStringLiteral("reasoning");
    // The context text is empty for an absent size or one below 1, and the label is then left out.
    const QString ctx = ModelSearch::context(contextLength);
    if (!ctx.isEmpty()) labels << QStringLiteral("ctx ") + ctx;
    return labels;
}

QStringList OpenRouterModel::searchFields() const
{
    // An absent provider leaves an empty field, which is harmless to the search: its empty range
    // cannot match a token, as tokens are not empty.
    QStringList fields{id, name, provider.value_or(QString())};
    if (aliases) fields += *aliases;
    return fields;
}

} // namespace tolvane
