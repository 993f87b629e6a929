#pragma once
// Whether a narrow session rail counts as compact, and whether its header
// gives way to the search field while the owner searches.

#include <QtCore/QString>

#include <optional>

namespace tolvane::CompactRailSearchPolicy {

/// Width in points at or below which a rail is compact.
inline constexpr double compactWidth = 420;

/// A phone layout is compact; otherwise a given width at most `compactWidth`.
bool isCompact(bool phone, std::optional<double> railWidth);
/// A compact rail hides its header while the search field is focused or the
/// trimmed query is not empty; a rail that is not compact never does.
bool hidesHeader(bool isCompact, bool focused, const QString& query);

} // namespace tolvane::CompactRailSearchPolicy
