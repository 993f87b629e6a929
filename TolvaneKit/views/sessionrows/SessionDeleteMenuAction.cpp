/*
 * Builds the delete entry of a session's menu. Both add overloads only differ in how they ask
 * SessionRowCapabilities for a reason; addWithReason then either connects the handler or disables
 * the entry.
 */
#include "TolvaneKit/views/sessionrows/SessionDeleteMenuAction.h"

#include "TolvaneKit/models/sessionactions/SessionRowCapabilities.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/views/sessionrows/SessionRowMenuText.h"

#include <QtWidgets/QMenu>

namespace tolvane::SessionDeleteMenuAction {

namespace {

// A reason that is present disables the entry, even if its text is empty. That path returns before
// the connection, so onDelete is dropped unused.
Added addWithReason(QMenu* menu, const MergedSession& session, const std::optional<QString>& reason,
                    std::function<void(const MergedSession&)> onDelete)
{
    Added added;
    added.deleteAction = SessionRowMenuText::addAction(menu, QStringLiteral("Delete\u2026"), QStringLiteral("trash"));
    if (reason) {
        added.deleteAction->setEnabled(false);
        added.reasonAction = menu->addAction(SessionRowMenuText::escaped(*reason));
        added.reasonAction->setEnabled(false);
        return added;
    }
    // The lambda owns copies of the session and handler, as the caller's references may be gone
    // when the entry is triggered. With menu as context, the connection ends with the menu.
    QObject::connect(added.deleteAction, &QAction::triggered, menu, [session, onDelete = std::move(onDelete)] {
        if (onDelete) onDelete(session);
    });
    return added;
}

} // namespace

Added add(QMenu* menu, const MergedSession& session, const MachineDirectory& machines,
          std::function<void(const MergedSession&)> onDelete)
{
    return addWithReason(menu, session, SessionRowCapabilities::deleteReason(session, machines), std::move(onDelete));
}

Added add(QMenu* menu, const MergedSession& session, std::function<void(const MergedSession&)> onDelete)
{
    return addWithReason(menu, session, SessionRowCapabilities::deleteReason(session), std::move(onDelete));
}

} // namespace tolvane::SessionDeleteMenuAction
