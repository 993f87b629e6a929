#pragma once
// Pieces every Fleet sheet is built from: the 11 px caption (secondary ink
// unless asked otherwise), the demi-bold title, and the header row of a title
// and its close control ("sheet-done").

#include <QtCore/QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace tolvane::FleetSheetParts {

QLabel* caption(const QString& text, QWidget* parent, bool secondary = true);
/// The sheet's title at `scale` times the system font.
QLabel* title(const QString& text, double scale, QWidget* parent);
/// A plain "Close" button with the sheets' close id.
QPushButton* closeButton(QWidget* parent);
/// Title, stretch, then the close control.
QHBoxLayout* header(QLabel* title, QWidget* close);

} // namespace tolvane::FleetSheetParts
