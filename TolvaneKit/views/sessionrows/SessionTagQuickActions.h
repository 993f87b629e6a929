#pragma once
// One-choice tag changes for a session row's context menu: "Set as master" /
// "Master" (disabled for a server-given orchestrator) and a "Tags" submenu
// with the quick tags ("master", "agent", "temp", "test", "task"; a present
// one offers "Remove <name>", disabled for a system tag) and "Add tag…",
// which opens the editor. Titles and states come from the store each time
// the entries are built. A change runs in its own task (no busy guard); a
// refusal goes to `onError` as "Tag change failed: " + the store's text.

#include "TolvaneKit/models/organizer/SessionTagIdentity.h"

#include <QtCore/QStringList>

#include <functional>

class QAction;
class QMenu;

namespace tolvane {

class SessionTagsStore;

namespace SessionTagQuickActions {

QStringList quickTags();

struct Added {
    QAction* master = nullptr;
    QMenu* tags = nullptr;
};

/// Adds the entries to `menu`.
Added add(QMenu* menu, SessionTagsStore* store, const SessionTagIdentity& session, std::function<void()> onEdit,
          std::function<void(const QString&)> onError);

/// Adds (`add` true) or removes `tag` through the store; never throws.
void change(SessionTagsStore* store, const SessionTagIdentity& session, const QString& tag, bool add,
            std::function<void(const QString&)> onError);

} // namespace SessionTagQuickActions
} // namespace tolvane
