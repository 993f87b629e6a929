/*
 * Converts the records behind OpenCode's controls between JSON and typed values, and judges
 * whether a rename answer confirms the change that was asked for. Settings are written through one
 * shared writer, so their byte and object forms carry the same keys. A rename answer is read
 * leniently, with each key optional, and checked strictly afterwards by confirmedTitle.
 */
#include "TolvaneKit/models/opencode/OpenCodeControls.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

OpenCodeCommand OpenCodeCommand::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // The field is called template_ because `template` is a C++ keyword; the JSON key has no
    // underscore, here or in toJson.
    return OpenCodeCommand{r.required<QString>(u"name"), r.required<QString>(u"description"),
                           r.required<QString>(u"template")};
}

QJsonObject OpenCodeCommand::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("template"), template_}};
}

OpenCodeCommandList OpenCodeCommandList::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return OpenCodeCommandList{r.required<QList<OpenCodeCommand>>(u"commands")};
}

OpenCodeSessionSettings OpenCodeSessionSettings::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return OpenCodeSessionSettings{r.optional<QString>(u"model"), r.optional<QString>(u"agent"),
                                   r.optional<QString>(u"variant")};
}

namespace {
// A choice added here reaches both toJsonBytes and toJson; fromJson has to be extended separately.
json::ObjectWriter openCodeSettingsWriter(const OpenCodeSessionSettings& s)
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("model"), s.model);
    w.setOptional(QStringLiteral("agent"), s.agent);
    w.setOptional(QStringLiteral("variant"), s.variant);
    return w;
}
} // namespace

QByteArray OpenCodeSessionSettings::toJsonBytes() const
{
    return openCodeSettingsWriter(*this).toOrderedBytes();
}

// QJsonObject sorts its keys, so this form lists agent, model, variant; use toJsonBytes where the
// order model, agent, variant matters.
QJsonObject OpenCodeSessionSettings::toJson() const
{
    return openCodeSettingsWriter(*this).toObject();
}

OpenCodeSettingsCatalog OpenCodeSettingsCatalog::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    OpenCodeSettingsCatalog out;
    out.settings = r.required<OpenCodeSessionSettings>(u"settings");
    // The "defaults" object must be there, but its "model" may be absent, which leaves the
    // catalogue without a default model.
    const json::ObjectReader defaults = r.child(u"defaults");
    out.defaults.model = defaults.optional<QString>(u"model");
    out.availableAgents = r.required<QStringList>(u"availableAgents");
    return out;
}

OpenCodeRenameAnswer OpenCodeRenameAnswer::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Filled by position, with five neighbouring fields of the same type, so this order must
    // follow the declaration.
    return OpenCodeRenameAnswer{r.optional<bool>(u"ok"),         r.optional<QString>(u"title"),
                                r.optional<QString>(u"error"),   r.optional<QString>(u"machine"),
                                r.optional<QString>(u"cli"),     r.optional<QString>(u"id")};
}

std::optional<QString> OpenCodeRenameAnswer::confirmedTitle(const QString& machineKey, const QString& sessionID) const
{
    // Comparing the optional with true rejects both an absent and a false `ok`; testing the
    // optional alone would only tell whether the key was there.
    if (ok != true) return std::nullopt;
    // An absent optional never equals a plain string, so an answer that leaves out an echoed key
    // is refused just like one with a different value. The CLI and id tests below work the same
    // way.
    if (machine != machineKey) return std::nullopt;
    if (cli != QStringLiteral("opencode")) return std::nullopt;
    if (id != sessionID) return std::nullopt;
    // Can still be none: an answer that matches in full but has no title confirms nothing.
    return title;
}

} // namespace tolvane
