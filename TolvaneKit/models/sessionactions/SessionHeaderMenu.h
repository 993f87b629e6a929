#pragma once
// The more-menu of an open session's header: the session's action list plus
// the items that only make sense on the open screen, grouped into six fixed
// sections; and the split of a row title at its " — " separator.

#include "TolvaneKit/models/sessionactions/SessionActionItem.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <utility>

namespace tolvane {

/// What the header knows about the open session.
struct SessionHeaderMenuContext {
    /// Carried for the menu's host; the extras do not read it.
    bool isWorking = false;
    bool canStop = false;
    /// Shown as a terminal rather than a chat.
    bool inTerminal = false;
    bool canSelectMessages = false;
    bool hasHistory = false;
    bool isOpenCode = false;
    /// None hides the toggle.
    std::optional<bool> showHelperTraffic;
    std::optional<bool> showToolSteps;

    bool operator==(const SessionHeaderMenuContext&) const = default;
};

namespace SessionHeaderMenu {

/// The six sections of identifiers, in order. `open`, `moveUp`, `moveDown`,
/// `chat` and the value-carrying identifiers belong to none.
const QList<QList<SessionActionID>>& sections();

/// The header-only items: select messages, read history, stop turn, OpenCode
/// controls and the two view toggles, each when its fact holds.
QList<SessionActionItem> extras(const SessionHeaderMenuContext& context);

/// Actions then extras, regrouped by section: the first item of each
/// identifier, in the section's order; empty sections are dropped.
QList<QList<SessionActionItem>> arrange(const QList<SessionActionItem>& actions,
                                        const QList<SessionActionItem>& extras);

/// The text before the first literal " — " and the text after it; the whole
/// title and none when there is no separator. Nothing is trimmed.
std::pair<QString, std::optional<QString>> split(const QString& title);

} // namespace SessionHeaderMenu
} // namespace tolvane
