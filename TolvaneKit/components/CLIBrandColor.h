#pragma once
// The brand colour of an agent CLI kind, from the hex colour of its catalogue
// entry. Every "#" at either end is removed; the rest must be exactly six hex
// digits, else the colour is the fallback grey (white level 0.42). Nothing is
// cached: the colour follows the catalogue entry it is given.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/HarnessCatalog.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>
#include <optional>

namespace tolvane::CLIBrandColor {

/// The opaque grey of white level 0.42.
QColor fallback();
/// The colour of a catalogue colour string, or the fallback when absent or unusable.
QColor fromCatalogueColor(const std::optional<QString>& color);
/// The colour of the CLI kind `key`, given a lookup of its catalogue entry's colour
/// (absent when the catalogue has no entry or the entry no colour).
QColor forKind(const QString& key, const std::function<std::optional<QString>(const QString&)>& catalogueColor);
/// The brand colour of `kind`: the colour of its profile in `catalog` (the
/// application context's catalogue), or the fallback.
QColor of(const CLIKind& kind, const HarnessCatalog& catalog);

} // namespace tolvane::CLIBrandColor
