#pragma once
// The update state of one CLI on one machine, or of one CLI across the
// machines where it is behind: nothing known, updating, updated (to a
// version, when known), failed (with the owner's reason) or already current.

#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct CellUpdateState {
    enum class Kind { idle, updating, updated, failed, upToDate };
    Kind kind = Kind::idle;
    /// `updated`: the version now installed, when known.
    std::optional<QString> version;
    /// `failed`: the owner-facing reason.
    QString message;

    static CellUpdateState idle() { return {}; }
    static CellUpdateState updating() { return {Kind::updating, std::nullopt, {}}; }
    static CellUpdateState updated(std::optional<QString> version) { return {Kind::updated, std::move(version), {}}; }
    static CellUpdateState failed(QString message) { return {Kind::failed, std::nullopt, std::move(message)}; }
    static CellUpdateState upToDate() { return {Kind::upToDate, std::nullopt, {}}; }

    bool isUpdating() const { return kind == Kind::updating; }
    friend bool operator==(const CellUpdateState&, const CellUpdateState&) = default;
};

} // namespace tolvane
