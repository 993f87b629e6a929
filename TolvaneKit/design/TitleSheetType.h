#pragma once
// The type scale and row metrics shared by the session information sheet and
// the sheet-style lists beside it (also the compact search field of the
// filterable lists). Fonts are the system font at design points.

#include <QtGui/QFont>

namespace tolvane::TitleSheetType {

const QFont& title();     // 17 semibold
const QFont& header();    // 11 semibold
const QFont& row();       // 15 regular
const QFont& icon();      // 17 regular
const QFont& small();     // 13 regular
const QFont& secondary(); // 12 regular

inline constexpr int rowHeight = 44;
inline constexpr int rowPadding = 14;

} // namespace tolvane::TitleSheetType
