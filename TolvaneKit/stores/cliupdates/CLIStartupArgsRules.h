#pragma once
// The pure rules of "Settings for all CLIs": the order of the CLIs' settings
// keys (the catalogue's pickable kinds first, then the rest by code point),
// a row's title and placeholder, and the trimming of a value on save
// (Unicode space separators and tabs at both ends; line breaks kept).

#include "TolvaneKit/models/HarnessCatalog.h"

#include <QtCore/QStringList>

namespace tolvane::CLIStartupArgsRules {

QStringList ordered(const QStringList& keys, const HarnessCatalog& catalog);
QString title(const QString& settingsKey, const HarnessCatalog& catalog);
/// The profile's argsHint, the built-in catalogue's, else "--flag value".
QString startupPlaceholder(const QString& settingsKey, const HarnessCatalog& catalog, const HarnessCatalog& bundled);
QString resumePlaceholder();
QString trimmed(const QString& value);

} // namespace tolvane::CLIStartupArgsRules
