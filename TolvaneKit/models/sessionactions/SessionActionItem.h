#pragma once
// One row of a session's action card, context menu or header menu. The
// identifier, title and symbol are fixed when the row is made; the builders
// set the rest (subtitle, pause, progress, children) afterwards.

#include "TolvaneKit/models/sessionactions/SessionActionID.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

class SessionActionItem {
public:
    /// Destructive rows (kill, delete) are drawn in red.
    enum class Role { normal, destructive };

    /// `isDisabled` is set when `disabled` is true or a reason is given.
    SessionActionItem(SessionActionID id, QString title, QString systemImage, Role role = Role::normal,
                      std::optional<QString> disabledReason = std::nullopt, bool disabled = false,
                      std::optional<bool> isOn = std::nullopt, QList<SessionActionItem> children = {});

    const SessionActionID& id() const { return m_id; }
    const QString& title() const { return m_title; }
    /// Symbol name; empty means no image.
    const QString& systemImage() const { return m_systemImage; }

    Role role = Role::normal;
    std::optional<QString> disabledReason;
    bool isDisabled = false;
    std::optional<QString> subtitle;
    /// For toggles, the current state; none for rows that are not toggles.
    std::optional<bool> isOn;
    /// The toggle is on but paused (the next step is a manual resume).
    bool isPaused = false;
    /// Percent complete of an operation that runs now.
    std::optional<int> progress;
    /// A row with children opens a submenu.
    QList<SessionActionItem> children;

    /// The line under the title: the disabled reason, else the subtitle.
    std::optional<QString> detailLine() const { return disabledReason ? disabledReason : subtitle; }
    /// Only a present, true on-state shows a check.
    bool showsCheck() const { return isOn.value_or(false); }

    /// Every field, the children included.
    bool operator==(const SessionActionItem&) const = default;

private:
    SessionActionID m_id;
    QString m_title;
    QString m_systemImage;
};

/// The feedback of the "Copy session ID" row.
namespace SessionActionFeedback {
/// Shown in place of the row's title right after the copy.
inline const QString copiedTitle = QStringLiteral("Copied!");
/// How long the feedback stays.
inline constexpr int copiedHoldMilliseconds = 900;
} // namespace SessionActionFeedback

} // namespace tolvane
