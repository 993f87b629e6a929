#pragma once
// The application's information dictionary: the short version
// ("CFBundleShortVersionString") and build number ("CFBundleVersion") that
// version displays and error reports read. The desktop entry sets it once at
// start; readers take whatever is there at the moment they read.

#include <QtCore/QVariantMap>

namespace tolvane::BundleInfo {

inline constexpr const char* kShortVersionKey = "CFBundleShortVersionString";
inline constexpr const char* kBuildVersionKey = "CFBundleVersion";

/// The current dictionary (empty until set).
QVariantMap main();
void setMain(const QVariantMap& info);

} // namespace tolvane::BundleInfo
