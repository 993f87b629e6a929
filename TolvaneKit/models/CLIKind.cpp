#include "TolvaneKit/models/CLIKind.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QTextBoundaryFinder>

namespace tolvane {

namespace {

const QString kTolvaneName = QStringLiteral("Tolvane CLI");

/// The first `count` user-perceived characters of `text`.
QString leadingCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype end = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) break;
        end = next;
        ++seen;
    }
    return text.left(end);
}

std::optional<HarnessProfile> bundledProfile(const QString& id)
{
    return HarnessCatalogStore::bundled().profile(id);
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

CLIKind CLIKind::fromSettingsKey(const QString& settingsKey)
{
    if (const auto p = HarnessCatalogStore::shared().catalog().profileWithSettingsKey(settingsKey)) return CLIKind(p->id);
    return CLIKind(settingsKey);
}

std::optional<HarnessProfile> CLIKind::profile() const
{
    if (auto p = HarnessCatalogStore::shared().catalog().profile(rawValue)) return p;
    if (isOpenRouter()) return HarnessProfile::openRouter();
    return std::nullopt;
}

QString CLIKind::displayName() const
{
    if (const auto p = profile()) return p->label;
    if (rawValue == QLatin1String("tolvane")) return kTolvaneName;
    return capitalizedWords(rawValue);
}

QString CLIKind::shortLabel() const
{
    if (const auto p = profile()) return p->shortLabel.value_or(p->label);
    if (rawValue == QLatin1String("tolvane")) return kTolvaneName;
    return capitalizedWords(leadingCharacters(rawValue, 8));
}

std::optional<QString> CLIKind::brandHex() const
{
    if (const auto p = profile()) return p->color;
    return std::nullopt;
}

QString CLIKind::settingsKey() const
{
    if (const auto p = profile(); p && p->settingsKey) return *p->settingsKey;
    return rawValue;
}

QStringList CLIKind::quickCommands() const
{
    if (const auto b = bundledProfile(rawValue); b && b->commands && !b->commands->isEmpty()) return *b->commands;
    if (const auto p = profile(); p && p->commandNames && !p->commandNames->isEmpty()) return *p->commandNames;
    if (isOpenRouter()) return {};
    return {QStringLiteral("/help"), QStringLiteral("/clear")};
}

std::optional<QString> CLIKind::argsHint() const
{
    if (const auto p = profile(); p && p->argsHint) return p->argsHint;
    if (const auto b = bundledProfile(rawValue)) return b->argsHint;
    return std::nullopt;
}

QStringList CLIKind::oauthHosts() const
{
    if (const auto p = profile(); p && p->oauthHosts && !p->oauthHosts->isEmpty()) return *p->oauthHosts;
    if (const auto b = bundledProfile(rawValue); b && b->oauthHosts) return *b->oauthHosts;
    return {};
}

QStringList CLIKind::mcpSetupSteps(const QString& mcpURL) const
{
    std::optional<HarnessMCPSetup> setup;
    if (const auto p = profile()) setup = p->mcp;
    if (!setup) {
        if (const auto b = bundledProfile(rawValue)) setup = b->mcp;
    }
    return HarnessMCPSetup::steps(setup, displayName(), mcpURL);
}

QList<CLIKind> CLIKind::catalogued()
{
    return kindsOf(HarnessCatalogStore::shared().catalog().harnesses);
}

QList<CLIKind> CLIKind::pickable()
{
    return kindsOf(HarnessCatalogStore::shared().catalog().visible());
}

QList<CLIKind> CLIKind::assignmentPickable()
{
    QList<CLIKind> out = pickable();
    out.removeIf([](const CLIKind& k) { return k.isOpenRouter() || k.conversationOnly(); });
    return out;
}

CLIKind CLIKind::fromJson(const QJsonValue& value, const QString& path)
{
    return CLIKind(json::decodeString(value, path));
}

size_t qHash(const CLIKind& kind, size_t seed) noexcept
{
    return qHash(kind.rawValue, seed);
}

} // namespace tolvane
