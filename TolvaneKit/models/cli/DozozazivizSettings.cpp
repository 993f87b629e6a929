/*
 * Converts the settings between JSON, the struct and the words shown to a user. fromJson() stores
 * the effort and provider as plain text without checking them against the known words, and
 * toWriter() hands the same text back. Only effort() interprets the stored word. An absent member
 * stays absent throughout: no default is filled in here. toString() holds the table of effort
 * words, and both parsing and labels go through it.
 */
#include "TolvaneKit/models/cli/DozozazivizSettings.h"

namespace tolvane {

QString DozozazivizSettings::defaultModel()
{
    return QStringLiteral("deepseek/deepseek-v4.1-flash-1017");
}

QString DozozazivizSettings::defaultProvider()
{
    return QStringLiteral("nanogpt");
}

QList<QPair<QString, QString>> DozozazivizSettings::providers()
{
    return {{QStringLiteral("nanogpt"), QStringLiteral("NanoGPT (default)")},
            {QStringLiteral("openrouter"), QStringLiteral("OpenRouter")}};
}

// None has two meanings here: no effort is stored, or the stored word is unknown. A caller that
// must tell them apart has to look at modelEffort itself.
std::optional<DozozazivizSettings::Effort> DozozazivizSettings::effort() const
{
    if (!modelEffort) return std::nullopt;
    return dozozazivizEffortFromString(*modelEffort);
}

DozozazivizSettings DozozazivizSettings::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    DozozazivizSettings settings;
    settings.enabled = r.optional<bool>(u"enabled");
    settings.intervalMin = r.optional<qint64>(u"intervalMin");
    settings.model = r.optional<QString>(u"model");
    settings.modelEffort = r.optional<QString>(u"modelEffort");
    settings.provider = r.optional<QString>(u"provider");
    return settings;
}

json::ObjectWriter DozozazivizSettings::toWriter() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("enabled"), enabled);
    w.setOptional(QStringLiteral("intervalMin"), intervalMin);
    w.setOptional(QStringLiteral("model"), model);
    w.setOptional(QStringLiteral("modelEffort"), modelEffort);
    w.setOptional(QStringLiteral("provider"), provider);
    return w;
}

QString toString(DozozazivizSettings::Effort effort)
{
    switch (effort) {
    case DozozazivizSettings::Effort::off: return QStringLiteral("off");
    case DozozazivizSettings::Effort::low: return QStringLiteral("low");
    case DozozazivizSettings::Effort::medium: return QStringLiteral("medium");
    case DozozazivizSettings::Effort::high: return QStringLiteral("high");
    }
    return {};
}

// Tries each listed effort and compares its word case-sensitively: "high" gives Effort::high,
// "High" gives none. An effort missing from allDozozazivizEfforts() would therefore never be
// recognised.
std::optional<DozozazivizSettings::Effort> dozozazivizEffortFromString(const QString& word)
{
    for (DozozazivizSettings::Effort effort : allDozozazivizEfforts())
        if (toString(effort) == word) return effort;
    return std::nullopt;
}

QString label(DozozazivizSettings::Effort effort)
{
    QString word = toString(effort);
    // The check keeps at(0) from reading an empty word, which toString() returns for a value
    // outside the enumerators.
    if (!word.isEmpty()) word[0] = word.at(0).toUpper();
    return word;
}

QList<DozozazivizSettings::Effort> allDozozazivizEfforts()
{
    using Effort = DozozazivizSettings::Effort;
    return {Effort::off, Effort::low, Effort::medium, Effort::high};
}

} // namespace tolvane
