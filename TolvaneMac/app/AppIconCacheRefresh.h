#pragma once
// The desktop's icon-cache refresh after a new build was installed: at most
// once per process and once per build ("lastIconRefreshBuild"), and only for
// the application installed at the fixed path. Linux has no icon cache to
// rebuild: the default runner does nothing, so nothing is ever started and no
// process is ever killed. A runner that fails is reported once per failing
// command and the build is recorded all the same. Main thread only.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace tolvane {

class Preferences;

namespace AppIconCacheRefresh {

inline constexpr const char* installedPath = "/Applications/Tolvane Desktop.app";
inline constexpr const char* lastBuildKey = "lastIconRefreshBuild";

/// Runs one program with arguments; none on success, else a failure text
/// ("launch_error=…", "exit_status=N").
using Runner = std::function<std::optional<QString>(const QString& program, const QStringList& arguments)>;

struct Inputs {
    /// The running application's resolved location.
    QString bundlePath;
    QString bundleIdentifier;
    QString bundleVersion;
    Runner runner;
    /// Receives each failure report's detail.
    std::function<void(const QString& detail)> report;
};

/// The Linux runner: runs nothing and answers success.
std::optional<QString> noRunner(const QString& program, const QStringList& arguments);

/// Decides and, when due, refreshes; answers whether a refresh ran. `started`
/// is the process-wide once-only mark.
bool refreshIfNeeded(const Inputs& inputs, Preferences& defaults, bool& started);

} // namespace AppIconCacheRefresh
} // namespace tolvane
