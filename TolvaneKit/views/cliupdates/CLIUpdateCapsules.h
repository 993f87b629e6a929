#pragma once
// The small shapes the CLI updates card and pill share: the "Updating…"
// capsule (spinner and text on the raised panel with a hairline) and the
// green "Updated" badge with its check mark.

#include <QtWidgets/QWidget>

class QLabel;

namespace tolvane::cliupdates {

/// A capsule holding a small spinner and "Updating…", named `id`.
QWidget* updatingCapsule(const QString& id, QWidget* parent);
/// "✓ <title>" in the live colour; `filled` puts it on a live capsule at 14 %.
QLabel* updatedBadge(const QString& title, const QString& id, bool filled, QWidget* parent);
/// A wrapping caption line in the danger colour.
QLabel* dangerCaption(const QString& text, const QString& id, QWidget* parent);
/// A one-line caption in the muted colour.
QLabel* mutedCaption(const QString& text, const QString& id, QWidget* parent);

} // namespace tolvane::cliupdates
