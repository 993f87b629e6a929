/*
 * Maps an installed version, the newest known version and a cell's update state to a pill's kind,
 * title and message, keeping no state of its own. The version suffix is built once and shared by
 * the titles that show the newest version.
 */
#include "TolvaneKit/stores/cliupdates/CLIUpdatePillFace.h"

#include "TolvaneKit/models/cli/CLIVersionCompare.h"

namespace tolvane {

QString CLIUpdatePillFace::latestSuffix(const std::optional<QString>& latestVersion)
{
    if (!latestVersion) return {};
    const std::optional<QString> plain = CLIVersionCompare::plain(latestVersion);
    // A version that does not parse gives no suffix, so the titles stand without a number.
    if (!plain || !CLIVersionCompare::parse(plain)) return {};
    return QStringLiteral(" v") + *plain;
}

CLIUpdatePillFace CLIUpdatePillFace::of(const std::optional<QString>& installedVersion, const std::optional<QString>& latestVersion,
                                        const CellUpdateState& state)
{
    using K = CellUpdateState::Kind;
    const QString suffix = latestSuffix(latestVersion);
    switch (state.kind) {
    case K::idle:
        if (CLIVersionCompare::compare(installedVersion, latestVersion) == -1)
            return {Kind::updateAvailable, QStringLiteral("Update available") + suffix, {}};
        // Reached for every comparison result except -1, so both an installed version and a
        // readable newest one are required before the note appears; otherwise the pill stays
        // empty.
        if (installedVersion && !suffix.isEmpty()) return {Kind::upToDateNote, QStringLiteral("Up to date \u00B7") + suffix, {}};
        return {};
    case K::updating: return {Kind::updating, QStringLiteral("Updating\u2026"), {}};
    case K::updated: {
        // The version stored in the state wins; the newest known one is used only when that one is
        // absent or unreadable.
        QString own = latestSuffix(state.version);
        if (own.isEmpty()) own = suffix;
        return {Kind::updated, QStringLiteral("Updated") + own, {}};
    }
    case K::failed: return {Kind::retry, QStringLiteral("Retry update") + suffix, state.message};
    case K::upToDate: return {Kind::upToDate, QStringLiteral("Up to date"), {}};
    }
    return {};
}

} // namespace tolvane
