#pragma once
// How tall the composer's editor may grow against the space a chat surface
// has, so that part of the transcript stays visible above it. Lengths in
// points. Pure; any thread. A value that is not a number fails every
// greater-than test.

namespace tolvane::ChatEditorHeightCap {

inline constexpr double rowOverhead = 23;
inline constexpr double spaceFraction = 0.35;
/// Transcript height that stays visible above the editor.
inline constexpr double minTranscriptPeek = 40;
inline constexpr double tightStripThreshold = 120;
inline constexpr double fallbackDockShare = 0.5;
/// The fewest text lines the cap allows.
inline constexpr int floorLines = 2;
/// The most text lines the editor grows to.
inline constexpr int ceilingLines = 8;

/// Between 2 and 8 lines; fewer than 8 only when 8 would leave less than
/// `minTranscriptPeek` of transcript.
double maxHeight(double lineHeight, double verticalInset, double available);
/// 0 < editorAvailable ≤ 160.
bool wantsTightStrip(double editorAvailable);
/// Half the keyboard's top edge when it lies inside the window; else 0.
double keyboardFallback(double windowHeight, double keyboardTop);
/// chat − dock + text view, not below 0; 0 unless all three are positive.
double editorAvailable(double chatHeight, double dockHeight, double textViewHeight);
/// Two published editor heights combine to the larger.
inline double combineHeights(double current, double next)
{
    return next >= current ? next : current;
}

} // namespace tolvane::ChatEditorHeightCap
