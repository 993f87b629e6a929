#pragma once
// The texts of the Xcode Cloud pane worked out from the server's status:
// the access line, the summary, an app's latest run and build, why its fill
// button is off, and the values the owner types into App Store Connect.

#include "TolvaneKit/models/xcodecloud/XcodeCloudStatus.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <utility>

namespace tolvane::XcodeCloudPaneText {

/// "Server can fill workflows", the view-only line once Apple access was
/// checked, else "Checking Apple access…".
QString accessLine(const std::optional<XcodeCloudStatus>& status);
/// "N apps · M fully set up" (an app is when its "buildValid" is "done").
QString summary(const XcodeCloudStatus& status);
/// "Run #N · <status>" and "Build V · <state>" joined with " · "; empty with neither.
QString latestText(const XcodeCloudApp& app);
/// Why the app's fill button is off, the first rule that holds; none when it is on.
std::optional<QString> disabledReason(const XcodeCloudApp& app, const std::optional<XcodeCloudStatus>& status);
/// (label, value) rows: Repository, Branch, Project?, Scheme?, Destination, Signing?.
QList<std::pair<QString, QString>> copyRows(const XcodeCloudApp& app);
/// The kit warning when the kit branch is not exactly "main"; none otherwise.
std::optional<QString> kitBranchWarning(const XcodeCloudApp& app);

} // namespace tolvane::XcodeCloudPaneText
