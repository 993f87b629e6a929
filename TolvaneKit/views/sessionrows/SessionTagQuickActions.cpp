/*
 * Fills a context menu with tag entries and carries out the one that is picked. add() reads the
 * session's tags once and fixes each entry's title, enabled state and direction (add or remove)
 * from that reading. A triggered entry passes the fixed direction to change(), which runs the
 * store call in a task owned by the application and reports only failures.
 */
#include "TolvaneKit/views/sessionrows/SessionTagQuickActions.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/tags/SessionTagsStore.h"
#include "TolvaneKit/views/sessionrows/SessionRowMenuText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

namespace tolvane::SessionTagQuickActions {

// The order here is the order of the entries in the submenu. Names are lower case because add()
// compares them exactly with the stored ones.
QStringList quickTags()
{
    return {QStringLiteral("master"), QStringLiteral("agent"), QStringLiteral("temp"), QStringLiteral("test"),
            QStringLiteral("task")};
}

// Everything the task needs is captured by value, so the menu may be gone before the store
// answers. If the store is gone when the task starts, nothing happens and `onError` is not called;
// an empty `onError` is allowed too.
void change(SessionTagsStore* store, const SessionTagIdentity& session, const QString& tag, bool add,
            std::function<void(const QString&)> onError)
{
    QPointer<SessionTagsStore> guarded(store);
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("tag quick change"),
                     [guarded, session, tag, add, onError](CancellationToken) -> QCoro::Task<void> {
                         if (!guarded) co_return;
                         QCoro::Task<std::optional<QString>> run =
                             add ? guarded->add(tag, session) : guarded->remove(tag, session);
                         const std::optional<QString> failure = co_await std::move(run);
                         if (failure && onError) onError(QStringLiteral("Tag change failed: ") + *failure);
                     });
}

Added add(QMenu* menu, SessionTagsStore* store, const SessionTagIdentity& session, std::function<void()> onEdit,
          std::function<void(const QString&)> onError)
{
    const QList<SessionTag> tags = store->tags(session.rowKey());
    bool isMaster = false;
    bool isSystemMaster = false;
    for (const SessionTag& tag : tags) {
        // Either name makes the session count as master for the title, but only a system
        // "orchestrator" locks the entry.
        if (tag.name == QLatin1String("orchestrator") || tag.name == QLatin1String("master")) isMaster = true;
        if (tag.name == QLatin1String("orchestrator") && tag.system) isSystemMaster = true;
    }

    Added added;
    added.master = SessionRowMenuText::addAction(menu, isMaster ? QStringLiteral("Master") : QStringLiteral("Set as master"),
                                                 QStringLiteral("crown"));
    added.master->setEnabled(!isSystemMaster);
    // `menu` is the context object, so the connection ends with it. For a session with an owner
    // tag "master" the entry reads "Master" and picking it removes that tag; without one it adds
    // it.
    QObject::connect(added.master, &QAction::triggered, menu, [store, session, isMaster, onError] {
        change(store, session, QStringLiteral("master"), !isMaster, onError);
    });

    added.tags = menu->addMenu(QStringLiteral("Tags"));
    added.tags->setIcon(SessionRowMenuText::icon(menu, QStringLiteral("tag")));
    for (const QString& name : quickTags()) {
        // Points into the local `tags` list and is valid only during this call, which is why the
        // lambda below captures the plain flag `adding` instead.
        const SessionTag* present = nullptr;
        for (const SessionTag& tag : tags)
            if (tag.name == name) present = &tag;
        QAction* entry = nullptr;
        if (present) {
            entry = SessionRowMenuText::addAction(added.tags, QStringLiteral("Remove ") + name, QStringLiteral("tag.slash"));
            entry->setEnabled(!present->system);
        } else {
            // Only the title is capitalised: "temp" shows as "Temp" when absent and "Remove temp"
            // when present, while the store gets "temp" both times.
            entry = SessionRowMenuText::addAction(added.tags, name.left(1).toUpper() + name.mid(1), QStringLiteral("tag"));
        }
        const bool adding = present == nullptr;
        QObject::connect(entry, &QAction::triggered, menu,
                         [store, session, name, adding, onError] { change(store, session, name, adding, onError); });
    }
    QAction* edit = SessionRowMenuText::addAction(added.tags, QStringLiteral("Add tag\u2026"), QStringLiteral("plus"));
    QObject::connect(edit, &QAction::triggered, menu, [onEdit] {
        if (onEdit) onEdit();
    });
    return added;
}

} // namespace tolvane::SessionTagQuickActions
