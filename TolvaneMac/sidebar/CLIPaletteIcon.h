#pragma once
// The desktop's own picture of an agent CLI: our SVG mark in the module's
// "CLIIcons" resources, named after the CLI's brand mark in the icon map with
// every "CLI-" removed; the service's own CLI ("tolvane") uses "tolvane-mark".
// Nothing is cached here: every call reads the map and the resource again
// (`CLIIconBadge` keeps what it draws).

#include "TolvaneKit/models/CLIKind.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <optional>

class QSvgRenderer;

namespace tolvane::CLIPaletteIcon {

/// The resource name of `rawKey` given the icon map's CLI marks; none when
/// the map has no mark for it.
std::optional<QString> resourceName(const QString& rawKey, const QHash<QString, QString>& cliMarks);
/// The resource path of `cli` (":/CLIIcons/<name>.svg") when that picture
/// exists.
std::optional<QString> path(const CLIKind& cli);
/// The picture of `cli`, or none (no mark, no resource, or not a picture).
std::unique_ptr<QSvgRenderer> paletteIcon(const CLIKind& cli);

} // namespace tolvane::CLIPaletteIcon
