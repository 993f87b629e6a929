#pragma once
// The arithmetic of a conversation's dock layout: the height the dock may
// take (the frame less 8 points), the height left for an expanded composer
// card (that, less the reserved dock rows and 12 points of gaps), the
// transcript's bottom inset, the candidate height of the composer's editor
// and when it replaces the stored one (more than 3 points away). Rounding is
// to the nearest whole point, halves away from zero. Pure.

namespace tolvane::ChatDockGeometry {

inline constexpr double outerGap = 8;
inline constexpr double cardGaps = 12;
inline constexpr double contentBottomPadding = 10;
/// The editor row's overhead around its text.
inline constexpr double editorRowOverhead = 23;
inline constexpr double refreshThreshold = 3;
inline constexpr long long refreshDelayMs = 80;

long long whole(double value);
/// max(H − 8, 0).
double dockLimit(double containerHeight);
/// max(dockHeight − max(reserved, 0) − rowSpacing × outerGaps, 0).
double available(double dockHeight, double reservedRowsHeight, double rowSpacing, double outerGaps);
/// The expanded card in a frame of `containerHeight`.
double expandedCard(double containerHeight, double reservedRowsHeight);
/// The transcript's inset: max(layoutDock + lift − 10, 0).
double inset(double layoutDock, double lift = 0);
/// max(c − d + r − 23, 0) when c > 0, d > 0 and r − 23 > 0, else 0.
double editorCandidate(double chatHeight, double dockHeight, double rowHeight);
/// Whether a candidate replaces the stored value (more than 3 points away).
bool replaces(double stored, double candidate);
/// Reserved rows combine by adding each value clamped below at 0.
double addReserved(double sum, double value);

} // namespace tolvane::ChatDockGeometry
