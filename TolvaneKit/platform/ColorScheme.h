#pragma once
// The colour scheme in which something is drawn.

namespace tolvane {

/// `unknown` is "no match": neither the light nor the dark appearance. Every
/// colour that has a light and a dark value draws its light value for it.
enum class ColorScheme { unknown, light, dark };

} // namespace tolvane
