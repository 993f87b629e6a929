#pragma once
// Two layout rules of the session rail: the fleet bar is never pinned and the
// fleet section is never shown in the rail, at any width.

namespace tolvane::RailLayout {

constexpr bool pinsFleetBar(bool /*compactWidth*/) { return false; }
constexpr bool showsFleetSectionInRail(bool /*compactWidth*/) { return false; }

} // namespace tolvane::RailLayout
