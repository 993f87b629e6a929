/*
 * Turns a CLI's raw key into its brand mark, then a resource name, then a path that is known to
 * exist, and finally a parsed renderer. Each step gives up with an empty result when the one
 * before it found nothing.
 */
#include "TolvaneMac/sidebar/CLIPaletteIcon.h"

#include "TolvaneKit/models/TolvaneIconMap.h"

#include <QtCore/QFile>
#include <QtSvg/QSvgRenderer>

// Kept outside the namespace because `Q_INIT_RESOURCE` cannot be used inside one.
static void initCLIIconResources()
{
    Q_INIT_RESOURCE(cli_icons);
}

namespace tolvane::CLIPaletteIcon {

std::optional<QString> resourceName(const QString& rawKey, const QHash<QString, QString>& cliMarks)
{
    const auto mark = cliMarks.constFind(rawKey);
    if (mark == cliMarks.constEnd()) return std::nullopt;
    // Checked after the lookup, so even this key needs an entry in the map.
    if (rawKey == QLatin1String("tolvane")) return QStringLiteral("tolvane-mark");
    QString name = *mark;
    name.remove(QStringLiteral("CLI-"));
    return name;
}

std::optional<QString> path(const CLIKind& cli)
{
    initCLIIconResources();
    const auto name = resourceName(cli.rawValue, TolvaneIconMap::cliMarks());
    // A mark that is just "CLI-" leaves an empty name, which counts as no picture.
    if (!name || name->isEmpty()) return std::nullopt;
    const QString file = QStringLiteral(":/CLIIcons/") + *name + QStringLiteral(".svg");
    if (!QFile::exists(file)) return std::nullopt;
    return file;
}

std::unique_ptr<QSvgRenderer> paletteIcon(const CLIKind& cli)
{
    const auto file = path(cli);
    if (!file) return nullptr;
    auto renderer = std::make_unique<QSvgRenderer>(*file);
    if (!renderer->isValid()) return nullptr;
    return renderer;
}

} // namespace tolvane::CLIPaletteIcon
