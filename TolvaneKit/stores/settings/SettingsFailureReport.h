#pragma once
// The error report of a failed settings control: kind "settings_error",
// the build stamp, and the detail "settings/<area>: <the owner's text of the
// error, at most 500 characters>", queued in the one throttled error outbox
// (which delivers it to "/api/app-log"). Returns at once; the outcome is not
// waited for. Main thread.

#include <QtCore/QString>

#include <exception>

namespace tolvane {

class ErrorOutbox;

namespace SettingsFailureReport {

inline constexpr int maxMessageCharacters = 500;
/// "settings/<area>: <message cut to 500 characters>".
QString detail(const QString& area, const QString& message);

} // namespace SettingsFailureReport

void reportSettingsFailure(ErrorOutbox* outbox, const QString& area, const std::exception_ptr& error);

} // namespace tolvane
