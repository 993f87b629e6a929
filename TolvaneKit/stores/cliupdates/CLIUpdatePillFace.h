#pragma once
// What the update pill of one CLI on one machine shows, from its installed
// version, the newest known version and the cell's update state: "Update
// available v…", "Up to date · v…", "Updating…", "Updated v…", "Retry update
// v…" with the message, "Up to date", or nothing.

#include "TolvaneKit/stores/cliupdates/CellUpdateState.h"

namespace tolvane {

struct CLIUpdatePillFace {
    enum class Kind { none, updateAvailable, upToDateNote, updating, updated, retry, upToDate };
    Kind kind = Kind::none;
    QString title;
    /// `retry`: the failure message.
    QString message;

    /// A pill button the owner can press ("Update available", "Retry update").
    bool pressable() const { return kind == Kind::updateAvailable || kind == Kind::retry; }

    static CLIUpdatePillFace of(const std::optional<QString>& installedVersion, const std::optional<QString>& latestVersion,
                                const CellUpdateState& state);
    /// " v" and the plain latest version, or empty.
    static QString latestSuffix(const std::optional<QString>& latestVersion);
    friend bool operator==(const CLIUpdatePillFace&, const CLIUpdatePillFace&) = default;
};

} // namespace tolvane
