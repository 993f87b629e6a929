/*
 * Converts harness profiles and their nested records to and from JSON, and derives set-up steps
 * and an icon address from them. Optional fields stay distinct from empty or false ones: decoding
 * leaves an absent field unset, and encoding writes whatever is set. HarnessProfile hands its
 * "mcp" and "delete" values to the nested types in both directions.
 */
#include "TolvaneKit/models/HarnessProfile.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/EndpointContract.h"

namespace tolvane {

namespace {

QJsonArray toArray(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

} // namespace

QStringList HarnessMCPSetup::steps(const std::optional<HarnessMCPSetup>& setup, const QString& label,
                                   const QString& mcpURL)
{
    const QString addStep = label + QStringLiteral(" MCP settings \u2192 add ") + mcpURL;
    if (!setup) return {addStep};
    // An empty command list counts as absent, so the config file is tried next and the generic
    // step last.
    if (setup->commands && !setup->commands->isEmpty()) {
        QStringList out;
        out.reserve(setup->commands->size());
        // The loop variable is a copy because replace() edits in place; the setup's own commands
        // stay unchanged. Every placeholder in a command is filled, and a command without one
        // passes through as it is.
        for (QString command : *setup->commands) out.append(command.replace(QStringLiteral("{mcpUrl}"), mcpURL));
        return out;
    }
    if (setup->config && !setup->config->isEmpty())
        return {label + QStringLiteral(" MCP settings file: ") + *setup->config};
    return {addStep};
}

HarnessMCPSetup HarnessMCPSetup::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HarnessMCPSetup s;
    s.automated = r.optional<bool>(u"automated");
    s.commands = r.optional<QStringList>(u"commands");
    s.note = r.optional<QString>(u"note");
    s.config = r.optional<QString>(u"config");
    return s;
}

QJsonObject HarnessMCPSetup::toJson() const
{
    QJsonObject o;
    // Tests whether a value is present, not whether it is true, so an explicit false is written
    // too.
    if (automated) o.insert(QStringLiteral("automated"), *automated);
    if (commands) o.insert(QStringLiteral("commands"), toArray(*commands));
    if (note) o.insert(QStringLiteral("note"), *note);
    if (config) o.insert(QStringLiteral("config"), *config);
    return o;
}

HarnessDeleteSupport HarnessDeleteSupport::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return HarnessDeleteSupport{r.required<QStringList>(u"machines")};
}

QJsonObject HarnessDeleteSupport::toJson() const
{
    return QJsonObject{{QStringLiteral("machines"), toArray(machines)}};
}

std::optional<QUrl> HarnessProfile::iconURL() const
{
    if (!iconUrl || iconUrl->isEmpty()) return std::nullopt;
    // Strict mode rejects malformed text, such as a stray percent sign, that the default mode
    // would try to repair.
    const QUrl reference(*iconUrl, QUrl::StrictMode);
    if (!reference.isValid()) return std::nullopt;
    // A relative reference takes its scheme and host from the origin, while an absolute one keeps
    // its own. The scheme is therefore checked after resolving: an absolute http address is
    // dropped, and an absolute https one on another host is accepted.
    const QUrl absolute = EndpointContract::legacyAppOrigin().resolved(reference);
    if (!absolute.isValid() || absolute.scheme() != QLatin1String("https")) return std::nullopt;
    return absolute;
}

HarnessProfile HarnessProfile::openRouter()
{
    // The fields not set here stay absent, so this profile is not hidden, and
    // CLIKind::settingsKey() falls back to the raw key for it.
    HarnessProfile p;
    p.id = QStringLiteral("openrouter");
    p.label = QStringLiteral("Direct chat (retired)");
    p.shortLabel = QStringLiteral("Direct chat (retired)");
    p.color = QStringLiteral("#64748b");
    return p;
}

HarnessProfile HarnessProfile::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HarnessProfile p;
    p.id = r.required<QString>(u"id");
    p.label = r.required<QString>(u"label");
    p.shortLabel = r.optional<QString>(u"shortLabel");
    p.color = r.optional<QString>(u"color");
    p.icon = r.optional<QString>(u"icon");
    p.iconUrl = r.optional<QString>(u"iconUrl");
    p.settingsKey = r.optional<QString>(u"settingsKey");
    p.hidden = r.optional<bool>(u"hidden");
    p.source = r.optional<QString>(u"source");
    // A list that does not decode becomes nullopt instead of failing the profile, and with it the
    // whole catalogue.
    p.commands = r.tolerant<std::optional<QStringList>>(u"commands", std::nullopt);
    p.flow = r.optional<QString>(u"flow");
    // The map is decoded by hand, giving each entry its own path for errors; one value that is not
    // a boolean fails the profile. An empty object gives a present but empty map, which toJson()
    // writes back as an empty object.
    if (r.has(u"installable")) {
        const json::ObjectReader map(r.raw(u"installable"), r.pathOf(u"installable"));
        QMap<QString, bool> installable;
        for (auto it = map.object().begin(); it != map.object().end(); ++it)
            installable.insert(it.key(), json::decodeBool(it.value(), map.pathOf(it.key())));
        p.installable = installable;
    }
    p.oauthHosts = r.optional<QStringList>(u"oauthHosts");
    p.argsHint = r.optional<QString>(u"argsHint");
    p.commandNames = r.optional<QStringList>(u"commandNames");
    p.mcp = r.optional<HarnessMCPSetup>(u"mcp");
    // The field has a different name from its key because `delete` is a reserved word in C++.
    p.deleteSupport = r.tolerant<std::optional<HarnessDeleteSupport>>(u"delete", std::nullopt);
    return p;
}

QJsonObject HarnessProfile::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("label"), label);
    // Both helpers write into `o` by reference and skip absent values, but a present empty string
    // or list is still written.
    auto text = [&](const char* key, const std::optional<QString>& v) {
        if (v) o.insert(QString::fromLatin1(key), *v);
    };
    auto list = [&](const char* key, const std::optional<QStringList>& v) {
        if (v) o.insert(QString::fromLatin1(key), toArray(*v));
    };
    text("shortLabel", shortLabel);
    text("color", color);
    text("icon", icon);
    text("iconUrl", iconUrl);
    text("settingsKey", settingsKey);
    // An explicit false is kept apart from an absent value, since operator== treats the two as
    // different although isHidden() does not.
    if (hidden) o.insert(QStringLiteral("hidden"), *hidden);
    text("source", source);
    list("commands", commands);
    text("flow", flow);
    if (installable) {
        QJsonObject map;
        for (auto it = installable->begin(); it != installable->end(); ++it) map.insert(it.key(), it.value());
        o.insert(QStringLiteral("installable"), map);
    }
    list("oauthHosts", oauthHosts);
    text("argsHint", argsHint);
    list("commandNames", commandNames);
    if (mcp) o.insert(QStringLiteral("mcp"), mcp->toJson());
    if (deleteSupport) o.insert(QStringLiteral("delete"), deleteSupport->toJson());
    return o;
}

} // namespace tolvane
