#pragma once
// Colours and type of the filterable family, by role, in one place. Colours
// are resolved at each call from the application palette, so they follow the
// appearance in effect.

#include <QtGui/QColor>
#include <QtGui/QFont>

class QWidget;

namespace tolvane::FilterableLook {

// Colours.
QColor primary();
QColor secondary();
QColor accent();
QColor danger();
/// The framed "drive" search field.
QColor driveMuted();
QColor driveText();
QColor driveSurface();
QColor driveLine();
QColor withAlpha(QColor color, qreal alpha);

// Type, as point sizes of the system font.
QFont body();
QFont callout();
QFont subheadline();
QFont caption();
QFont caption2();
/// The 15-point field font of compact search fields.
QFont rowField();
QFont withWeight(QFont font, QFont::Weight weight);

} // namespace tolvane::FilterableLook
