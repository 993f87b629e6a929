/*
 * Answers questions about an agent CLI from its raw key by looking that key up in the catalogue
 * the caller passes. The reads go through profile(), which adds a fixed profile for "openrouter",
 * and then fall back to the bundled catalogue or to text built from the key. Bundled lookups go
 * straight to the catalogue, so they skip that fixed profile. Nothing is kept between calls, so a
 * changed catalogue shows in the next one.
 */
#include "TolvaneKit/models/CLIKind.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QTextBoundaryFinder>

namespace tolvane {

namespace {

const QString kTolvaneName = QStringLiteral("Tolvane CLI");

/// The first `count` user-perceived characters of `text`.
QString leadingCharacters(const QString& text, int count)
{
    // Grapheme boundaries keep surrogate pairs and combining sequences whole; left(count) alone
    // counts UTF-16 units and could split one.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype end = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        // The finder returns -1 past the last boundary, so a text shorter than `count` comes back
        // whole.
        if (next < 0) break;
        end = next;
        ++seen;
    }
    return text.left(end);
}

QList<CLIKind> kindsOf(const QList<HarnessProfile>& profiles)
{
    QList<CLIKind> out;
    out.reserve(profiles.size());
    for (const HarnessProfile& p : profiles) out.append(CLIKind(p.id));
    return out;
}

} // namespace

QString capitalizedWords(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool atWordStart = true;
    for (const QChar c : text) {
        // Only a plain space starts a new word, and runs of spaces are kept: "open-code CLI"
        // becomes "Open-code Cli".
        if (c == QLatin1Char(' ')) {
            out.append(c);
            atWordStart = true;
            continue;
        }
        out.append(atWordStart ? c.toUpper() : c.toLower());
        atWordStart = false;
    }
    return out;
}

CLIKind CLIKind::fromSettingsKey(const QString& settingsKey, const HarnessCatalog& catalog)
{
    if (const auto p = catalog.profileWithSettingsKey(settingsKey)) return CLIKind(p->id);
    return CLIKind(settingsKey);
}

std::optional<HarnessProfile> CLIKind::profile(const HarnessCatalog& catalog) const
{
    // The catalogue is asked first, so its own "openrouter" entry wins over the fixed profile.
    if (auto p = catalog.profile(rawValue)) return p;
    if (isOpenRouter()) return HarnessProfile::openRouter();
    return std::nullopt;
}

QString CLIKind::displayName(const HarnessCatalog& catalog) const
{
    if (const auto p = profile(catalog)) return p->label;
    if (rawValue == QLatin1String("tolvane")) return kTolvaneName;
    return capitalizedWords(rawValue);
}

QString CLIKind::shortLabel(const HarnessCatalog& catalog) const
{
    // A known profile without a short label gives its full label uncut; the limit of eight applies
    // only to unknown keys.
    if (const auto p = profile(catalog)) return p->shortLabel.value_or(p->label);
    if (rawValue == QLatin1String("tolvane")) return kTolvaneName;
    // Cut first, then capitalized: "my custom agent" becomes "my custo" and then "My Custo".
    return capitalizedWords(leadingCharacters(rawValue, 8));
}

std::optional<QString> CLIKind::brandHex(const HarnessCatalog& catalog) const
{
    if (const auto p = profile(catalog)) return p->color;
    return std::nullopt;
}

QString CLIKind::settingsKey(const HarnessCatalog& catalog) const
{
    if (const auto p = profile(catalog); p && p->settingsKey) return *p->settingsKey;
    return rawValue;
}

QStringList CLIKind::quickCommands(const HarnessCatalog& catalog, const HarnessCatalog& bundled) const
{
    // The bundled `commands` come before the current catalogue's `commandNames`, the reverse of
    // the order in argsHint() and oauthHosts(). An empty list counts as absent in both.
    if (const auto b = bundled.profile(rawValue); b && b->commands && !b->commands->isEmpty()) return *b->commands;
    if (const auto p = profile(catalog); p && p->commandNames && !p->commandNames->isEmpty()) return *p->commandNames;
    if (isOpenRouter()) return {};
    return {QStringLiteral("/help"), QStringLiteral("/clear")};
}

std::optional<QString> CLIKind::argsHint(const HarnessCatalog& catalog, const HarnessCatalog& bundled) const
{
    // Only presence is tested, so an empty hint in the catalogue still hides the bundled one.
    if (const auto p = profile(catalog); p && p->argsHint) return p->argsHint;
    if (const auto b = bundled.profile(rawValue)) return b->argsHint;
    return std::nullopt;
}

QStringList CLIKind::oauthHosts(const HarnessCatalog& catalog, const HarnessCatalog& bundled) const
{
    if (const auto p = profile(catalog); p && p->oauthHosts && !p->oauthHosts->isEmpty()) return *p->oauthHosts;
    if (const auto b = bundled.profile(rawValue); b && b->oauthHosts) return *b->oauthHosts;
    return {};
}

QStringList CLIKind::mcpSetupSteps(const QString& mcpURL, const HarnessCatalog& catalog,
                                   const HarnessCatalog& bundled) const
{
    std::optional<HarnessMCPSetup> setup;
    if (const auto p = profile(catalog)) setup = p->mcp;
    // The fallback takes the whole record: a catalogue `mcp` without commands or config still
    // keeps the bundled one out.
    if (!setup) {
        if (const auto b = bundled.profile(rawValue)) setup = b->mcp;
    }
    return HarnessMCPSetup::steps(setup, displayName(catalog), mcpURL);
}

QList<CLIKind> CLIKind::catalogued(const HarnessCatalog& catalog)
{
    return kindsOf(catalog.harnesses);
}

QList<CLIKind> CLIKind::pickable(const HarnessCatalog& catalog)
{
    return kindsOf(catalog.visible());
}

QList<CLIKind> CLIKind::assignmentPickable(const HarnessCatalog& catalog)
{
    QList<CLIKind> out = pickable(catalog);
    out.removeIf([](const CLIKind& k) { return k.isOpenRouter() || k.conversationOnly(); });
    return out;
}

CLIKind CLIKind::fromJson(const QJsonValue& value, const QString& path)
{
    return CLIKind(json::decodeString(value, path));
}

size_t qHash(const CLIKind& kind, size_t seed) noexcept
{
    // Hashes the one field operator== compares, so equal kinds get equal hashes.
    return qHash(kind.rawValue, seed);
}

} // namespace tolvane
