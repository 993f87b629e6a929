/*
 * Works out the order, titles, placeholders and trimming for the per-CLI argument settings from
 * what it is passed, keeping no state of its own.
 */
#include "TolvaneKit/stores/cliupdates/CLIStartupArgsRules.h"

#include "TolvaneKit/models/CLIKind.h"

#include <algorithm>

namespace tolvane::CLIStartupArgsRules {

QStringList ordered(const QStringList& keys, const HarnessCatalog& catalog)
{
    QStringList known;
    for (const CLIKind& kind : CLIKind::pickable(catalog)) {
        const QString key = kind.settingsKey(catalog);
        // Walking the catalogue makes its order win. Keys not asked for are skipped, and kinds
        // sharing a settings key count once: keys z, b, a, b with b pickable give b, a, z.
        if (keys.contains(key) && !known.contains(key)) known.append(key);
    }
    QStringList others;
    for (const QString& key : keys)
        if (!known.contains(key) && !others.contains(key)) others.append(key);
    std::sort(others.begin(), others.end(), [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    return known + others;
}

QString title(const QString& settingsKey, const HarnessCatalog& catalog)
{
    const CLIKind kind = CLIKind::fromSettingsKey(settingsKey, catalog);
    // The fixed and capitalised names below serve kinds without a profile in this catalogue.
    if (const std::optional<HarnessProfile> profile = kind.profile(catalog)) return profile->label;
    if (kind.rawValue == QLatin1String("tolvane")) return QStringLiteral("Tolvane CLI");
    return capitalizedWords(kind.rawValue);
}

QString startupPlaceholder(const QString& settingsKey, const HarnessCatalog& catalog, const HarnessCatalog& bundled)
{
    const CLIKind kind = CLIKind::fromSettingsKey(settingsKey, catalog);
    // A profile without a hint falls through to the bundled catalogue too, not just a missing
    // profile.
    if (const std::optional<HarnessProfile> profile = kind.profile(catalog); profile && profile->argsHint) return *profile->argsHint;
    if (const std::optional<HarnessProfile> builtIn = kind.profile(bundled); builtIn && builtIn->argsHint) return *builtIn->argsHint;
    return QStringLiteral("--flag value");
}

QString resumePlaceholder()
{
    return QStringLiteral("Falls back to startup arguments");
}

QString trimmed(const QString& value)
{
    // Line breaks are not in the space-separator category, so they stop the trimming, unlike in
    // QString::trimmed: " \t--x y\n " becomes "--x y\n". A value of blanks alone becomes empty.
    const auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && blank(value.at(start))) ++start;
    while (end > start && blank(value.at(end - 1))) --end;
    return value.mid(start, end - start);
}

} // namespace tolvane::CLIStartupArgsRules
