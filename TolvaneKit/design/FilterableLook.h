#pragma once
// Colours and type of the filterable family, by role, in one place. Colours
// come from the design palettes and are resolved each time they are asked
// for, in the appearance in which `widget` is drawn (the process-wide one
// when no widget is given).

#include <QtGui/QColor>
#include <QtGui/QFont>

class QWidget;

namespace tolvane::FilterableLook {

// Colours.
QColor primary(const QWidget* widget = nullptr);
QColor secondary(const QWidget* widget = nullptr);
/// The family's tint: highlight fills, check marks.
QColor accent(const QWidget* widget = nullptr);
QColor danger(const QWidget* widget = nullptr);
/// The framed "drive" search field.
QColor driveMuted(const QWidget* widget = nullptr);
QColor driveText(const QWidget* widget = nullptr);
QColor driveSurface(const QWidget* widget = nullptr);
QColor driveLine(const QWidget* widget = nullptr);
QColor withAlpha(QColor color, qreal alpha);

// Type.
QFont body();
QFont callout();
QFont subheadline();
QFont caption();
QFont caption2();
/// The 15-point field font of compact search fields.
QFont rowField();
QFont withWeight(QFont font, QFont::Weight weight);

} // namespace tolvane::FilterableLook
