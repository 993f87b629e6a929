#pragma once
// The pictures of machines and of the machine icon choices: our own SVG
// drawings in the kit's resources, keyed by symbol name ("server.rack",
// "desktopcomputer", ...). Drawn in one colour, tinted when rendered.

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QColor;
class QIcon;
class QPixmap;

namespace tolvane::MachineSymbolImage {

/// Every symbol name that has a drawing.
QStringList symbols();
/// ":/tolvane/machine-icons/<symbol>.svg", or empty text for a symbol
/// without a drawing.
QString resourcePath(const QString& symbol);
/// The drawing rendered at `size` logical pixels in `color`; a null pixmap
/// for a symbol without a drawing. Needs a GUI application.
QPixmap pixmap(const QString& symbol, QSize size, const QColor& color, qreal devicePixelRatio = 1.0);
/// An icon of the drawing in `color`; a null icon for an unknown symbol.
QIcon icon(const QString& symbol, const QColor& color);

} // namespace tolvane::MachineSymbolImage
