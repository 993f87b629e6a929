#pragma once
// The kind of an agent CLI: an open raw key ("claude", "codex", ...) compared
// exactly. Names, colour, settings key, fallback commands, hints, sign-in hosts
// and MCP steps come from the harness catalogue current at the moment of the
// call (nothing is cached); capabilities test the key itself.

#include "TolvaneKit/models/HarnessCatalog.h"
#include "TolvaneKit/models/HarnessProfile.h"

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct CLIKind {
    QString rawValue;

    CLIKind() = default;
    explicit CLIKind(QString raw) : rawValue(std::move(raw)) {}

    /// The kind whose catalogue profile has this settings key (or id, for a
    /// profile without one); else the key itself taken as the raw value.
    static CLIKind fromSettingsKey(const QString& settingsKey, const HarnessCatalog& catalog);
    static CLIKind fromSettingsKey(const QString& settingsKey);

    static CLIKind claude() { return CLIKind(QStringLiteral("claude")); }
    static CLIKind codex() { return CLIKind(QStringLiteral("codex")); }
    static CLIKind opencode() { return CLIKind(QStringLiteral("opencode")); }
    static CLIKind antigravity() { return CLIKind(QStringLiteral("antigravity")); }
    static CLIKind cursor() { return CLIKind(QStringLiteral("cursor")); }
    static CLIKind gemini() { return CLIKind(QStringLiteral("gemini")); }
    static CLIKind kimi() { return CLIKind(QStringLiteral("kimi")); }
    static CLIKind qwen() { return CLIKind(QStringLiteral("qwen")); }
    static CLIKind grok() { return CLIKind(QStringLiteral("grok")); }
    static CLIKind dsh() { return CLIKind(QStringLiteral("dsh")); }
    static CLIKind openrouter() { return CLIKind(QStringLiteral("openrouter")); }
    /// The service's own CLI.
    static CLIKind tolvane() { return CLIKind(QStringLiteral("tolvane")); }

    const QString& id() const { return rawValue; }

    // Catalogue-backed reads. The forms with a catalogue read only what they
    // are given (`bundled` is the built-in catalogue); the forms without one
    // read the process-wide catalogue store and are defined with it
    // (stores/HarnessCatalogStore.cpp), so this model depends on no store.
    std::optional<HarnessProfile> profile(const HarnessCatalog& catalog) const;
    QString displayName(const HarnessCatalog& catalog) const;
    QString shortLabel(const HarnessCatalog& catalog) const;
    std::optional<QString> brandHex(const HarnessCatalog& catalog) const;
    QString settingsKey(const HarnessCatalog& catalog) const;
    QStringList quickCommands(const HarnessCatalog& catalog, const HarnessCatalog& bundled) const;
    std::optional<QString> argsHint(const HarnessCatalog& catalog, const HarnessCatalog& bundled) const;
    QStringList oauthHosts(const HarnessCatalog& catalog, const HarnessCatalog& bundled) const;
    QStringList mcpSetupSteps(const QString& mcpURL, const HarnessCatalog& catalog, const HarnessCatalog& bundled) const;

    std::optional<HarnessProfile> profile() const;
    bool isKnown() const { return profile().has_value(); }
    QString displayName() const;
    QString shortLabel() const;
    std::optional<QString> brandHex() const;
    QString settingsKey() const;
    /// Slash commands offered when no live command list is available.
    QStringList quickCommands() const;
    std::optional<QString> argsHint() const;
    QStringList oauthHosts() const;
    QStringList mcpSetupSteps(const QString& mcpURL) const;

    // Fixed capabilities.
    bool terminalSurfaceAvailable() const { return !isOpenRouter(); }
    bool conversationOnly() const { return rawValue == QLatin1String("opencode"); }
    bool hostedModel() const { return isOpenRouter(); }
    bool headless() const { return isOpenRouter(); }
    bool canRunHeadlessTask() const { return !isOpenRouter() && !conversationOnly(); }
    bool canStartLiveTask() const { return !isOpenRouter() && !conversationOnly(); }

    // Lists of a catalogue, and of the current one (read each time).
    /// Every profile, hidden ones included, in catalogue order.
    static QList<CLIKind> catalogued(const HarnessCatalog& catalog);
    static QList<CLIKind> catalogued();
    /// The visible profiles in catalogue order.
    static QList<CLIKind> pickable(const HarnessCatalog& catalog);
    static QList<CLIKind> pickable();
    static QList<CLIKind> newSessionPickable() { return pickable(); }
    static QList<CLIKind> handoffTargets() { return pickable(); }
    /// `pickable` without "openrouter" and "opencode".
    static QList<CLIKind> assignmentPickable(const HarnessCatalog& catalog);
    static QList<CLIKind> assignmentPickable();

    /// Any JSON string, kept unchanged; any other JSON value fails.
    static CLIKind fromJson(const QJsonValue& value, const QString& path);
    QJsonValue toJson() const { return QJsonValue(rawValue); }

    friend bool operator==(const CLIKind& a, const CLIKind& b) { return a.rawValue == b.rawValue; }

private:
    bool isOpenRouter() const { return rawValue == QLatin1String("openrouter"); }
};

size_t qHash(const CLIKind& kind, size_t seed = 0) noexcept;

/// Word capitalisation: the first letter of each space-separated word upper
/// case, the other letters lower case.
QString capitalizedWords(const QString& text);

} // namespace tolvane
