#pragma once
// The one table that turns the short icon names of the views ("send",
// "machine-windows", "sort-date") into what is drawn: a symbol name, an image
// asset of the kit drawn in its own colours or as a template, or the brand mark
// of an agent CLI. The tables are built once, thread-safely, and only read.

#include <QtCore/QHash>
#include <QtCore/QString>

namespace tolvane::TolvaneIconMap {

/// Icon name -> symbol name (48 entries).
const QHash<QString, QString>& symbols();
/// Icon name -> image asset drawn in its own colours.
const QHash<QString, QString>& originalAssets();
/// Icon name -> image asset drawn as a template (in the foreground colour).
const QHash<QString, QString>& templateAssets();
/// The symbol of `iconName`, or "questionmark.circle" for a name the table does not hold.
QString symbol(const QString& iconName);

/// The hosted model provider the owner chose (initially "nanogpt"); safe from any thread.
QString hostedProvider();
void setHostedProvider(const QString& provider);
/// CLI key -> brand mark asset; "openrouter" maps to "CLI-nanogpt" while the hosted
/// provider is exactly "nanogpt", else to "CLI-hosted". Computed on every read.
QHash<QString, QString> cliMarks();

} // namespace tolvane::TolvaneIconMap
