/*
 * The guards run first and change nothing when they refuse. Past them the process mark is set,
 * both commands run in turn, and the build is recorded before any failure is reported.
 */
#include "TolvaneMac/app/AppIconCacheRefresh.h"

#include "TolvaneKit/core/Preferences.h"

namespace tolvane::AppIconCacheRefresh {

std::optional<QString> noRunner(const QString&, const QStringList&)
{
    return std::nullopt;
}

bool refreshIfNeeded(const Inputs& inputs, Preferences& defaults, bool& started)
{
    if (inputs.bundlePath != QLatin1String(installedPath)) return false;
    if (started) return false;
    if (inputs.bundleIdentifier.isEmpty() || inputs.bundleVersion.isEmpty()) return false;
    const QString key = QString::fromLatin1(lastBuildKey);
    if (defaults.string(key) == inputs.bundleVersion) return false;
    // Set only once the guards have passed, so a call refused for an empty version or an already
    // recorded build leaves a later call free to refresh.
    started = true;

    const Runner run = inputs.runner ? inputs.runner : Runner(&noRunner);
    QStringList failures;
    // A returned text means failure, and the second command runs regardless, so one refresh can
    // give two reports.
    if (const auto failed = run(QStringLiteral("lsregister"), {QStringLiteral("-f"), inputs.bundlePath}))
        failures.append(QStringLiteral("lsregister failed: ") + *failed);
    if (const auto failed = run(QStringLiteral("dock-restart"), {}))
        failures.append(QStringLiteral("Dock restart failed: ") + *failed);
    defaults.setValue(key, inputs.bundleVersion);
    for (const QString& failure : failures)
        if (inputs.report)
            inputs.report(QStringLiteral("app_icon_cache_refresh build=") + inputs.bundleVersion
                          + QStringLiteral(" bundle=") + inputs.bundleIdentifier + QLatin1Char(' ') + failure);
    return true;
}

} // namespace tolvane::AppIconCacheRefresh
