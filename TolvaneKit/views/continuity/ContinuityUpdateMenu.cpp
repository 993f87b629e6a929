/*
 * Turns a session's continuity state into a short menu section and puts it at the top of a context
 * menu. make() is the pure half: it picks header and items from the row presentation and touches
 * no widget. fill() calls make(), builds one action per item and wires each to an asynchronous
 * store call. The menu itself is never updated after a click.
 */
#include "TolvaneKit/views/continuity/ContinuityUpdateMenu.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"
#include "TolvaneKit/stores/continuity/ContinuityStore.h"

#include <QtWidgets/QMenu>

namespace tolvane::ContinuityUpdateMenu {

std::optional<Section> make(const std::optional<ContinuitySessionState>& entry)
{
    // Other continuity kinds may have a presentation too, so the kind is tested before one is
    // built.
    if (!entry || entry->state.kind != ContinuitySessionState::Kind::updatePending) return std::nullopt;
    const std::optional<ContinuityRowPresentation> p = ContinuityRowPresentation::make(entry);
    if (!p) return std::nullopt;
    Section s;
    s.header = p->detail;
    using A = ContinuityRowPresentation::Action;
    if (p->actions.contains(A::restartNow))
        s.items.append(Item{Item::Kind::restartNow, QStringLiteral("Restart now"), QStringLiteral("arrow.clockwise.circle"), {}});
    if (p->actions.contains(A::cancelQueue))
        s.items.append(Item{Item::Kind::cancelQueue, QStringLiteral("Cancel queued restart"), QStringLiteral("xmark.circle"), {}});
    if (p->autoToggle)
        s.items.append(Item{Item::Kind::autoToggle, QStringLiteral("Update this session automatically"), QString(), p->autoToggle});
    return s;
}

bool fill(QMenu& menu, const std::optional<ContinuitySessionState>& entry, QPointer<ContinuityStore> store)
{
    // A missing store leaves the menu untouched, since the items would have nothing to call.
    const std::optional<Section> section = make(entry);
    if (!section || !store) return false;
    // Each insertion goes before the action that was first at the start, so the section keeps its
    // own order above the old entries. In an empty menu this is null, and insertAction() then
    // appends.
    QAction* before = menu.actions().isEmpty() ? nullptr : menu.actions().first();
    QAction* header = new QAction(section->header, &menu);
    header->setEnabled(false);
    header->setObjectName(QStringLiteral("continuity-update-header"));
    menu.insertAction(before, header);
    // The clicks come after this function has returned, so they work on a copy of the entry and
    // not on the caller's reference.
    const ContinuitySessionState row = *entry;
    for (const Item& item : section->items) {
        auto* action = new QAction(item.title, &menu);
        menu.insertAction(before, action);
        // This asks whether the item has a switch position, not whether it is on: a switch that is
        // off still takes this branch.
        if (item.on) {
            action->setObjectName(QStringLiteral("continuity-update-auto"));
            action->setCheckable(true);
            action->setChecked(*item.on);
        } else {
            action->setObjectName(item.kind == Item::Kind::restartNow ? QStringLiteral("continuity-update-restart-now")
                                                                      : QStringLiteral("continuity-update-cancel"));
        }
        const Item::Kind kind = item.kind;
        // The target is the opposite of the value shown when the menu was built: a switch drawn on
        // sends false, one drawn off sends true. Buttons ignore it.
        const bool wanted = item.on ? !*item.on : false;
        // With the store as context, Qt drops the connection when the store is destroyed. The task
        // tests the pointer again before it makes a call.
        QObject::connect(action, &QAction::triggered, store, [store, row, kind, wanted] {
            if (!store) return;
            OwnedTask::start(store, QStringLiteral("continuity update menu"),
                             [store, row, kind, wanted](CancellationToken) -> QCoro::Task<void> {
                                 if (!store) co_return;
                                 if (kind == Item::Kind::restartNow) co_await store->restartNow(row);
                                 else if (kind == Item::Kind::cancelQueue) co_await store->cancelQueuedRestart(row);
                                 else co_await store->setAuto(row, wanted);
                             });
        });
    }
    // A menu that was empty gets no separator, as nothing follows the section.
    if (before) menu.insertSeparator(before);
    return true;
}

} // namespace tolvane::ContinuityUpdateMenu
