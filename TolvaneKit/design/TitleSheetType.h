#pragma once
// The type scale and row metrics shared by the session information sheet and
// the sheet-style lists beside it (also the compact search field of the
// filterable lists). Fonts are the system font at design points.

#include <QtGui/QFont>

class QLabel;
class QWidget;

namespace tolvane::TitleSheetType {

const QFont& title();     // 17 semibold
const QFont& header();    // 11 semibold
const QFont& row();       // 15 regular
const QFont& icon();      // 17 regular
const QFont& small();     // 13 regular
const QFont& secondary(); // 12 regular

inline constexpr int rowHeight = 44;
inline constexpr int rowPadding = 14;

/// Makes `row` a sheet row: the row font, 14 points of padding on its
/// layout's leading and trailing sides, at least 44 points high (content
/// centred vertically by its layout). Width and maximum height stay free.
void titleSheetRow(QWidget* row);
/// Makes `label` a section header: the header font, its text in upper case
/// (locale independent), the muted colour (following the appearance), and
/// marked as a heading for screen readers.
void titleSheetHeader(QLabel* label);

} // namespace tolvane::TitleSheetType
