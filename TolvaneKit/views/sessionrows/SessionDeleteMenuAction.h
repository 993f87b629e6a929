#pragma once
// The one "Delete…" entry of a session row's context menu. When the server
// has a backup-first delete for the session it calls the handler with the
// session; otherwise it stays, disabled, and the reason follows it as a
// disabled plain line, so the owner learns why. The reason is asked afresh
// every time the entry is built.

#include "TolvaneKit/models/sessions/MergedSession.h"

#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace tolvane {

class MachineDirectory;

namespace SessionDeleteMenuAction {

struct Added {
    QAction* deleteAction = nullptr;
    /// The reason line; null when the delete is possible.
    QAction* reasonAction = nullptr;
};

/// Adds the entry (and its reason) to `menu`, judged with `machines`.
Added add(QMenu* menu, const MergedSession& session, const MachineDirectory& machines,
          std::function<void(const MergedSession&)> onDelete);
/// The same with the current machine registry.
Added add(QMenu* menu, const MergedSession& session, std::function<void(const MergedSession&)> onDelete);

} // namespace SessionDeleteMenuAction
} // namespace tolvane
