/*
 * Builds a session's popup menu from the performer's item list and wires its entries. `fill` takes
 * the cached availability and one copy of the continuity state; that copy decides whether update
 * items are left out of the loop and is then used to fill the update section. The connections hold
 * their own copies of performer and availability and have the menu as context, so they end with
 * the menu and don't need the caller's performer to stay alive.
 */
#include "TolvaneMac/sessionactions/MacSessionActionContextMenu.h"

#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/stores/continuity/ContinuityStore.h"
#include "TolvaneKit/views/continuity/ContinuityUpdateMenu.h"
#include "TolvaneKit/views/sessionrows/SessionRowMenuText.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>

namespace tolvane {

namespace {

QIcon contextMenuIcon(const QString& symbol, const QMenu& menu)
{
    // An empty or unknown symbol gives a null icon, so the entry shows its text alone. The colour
    // is read from the menu's palette at fill time.
    if (symbol.isEmpty() || !SymbolIcon::hasSymbol(symbol)) return {};
    return QIcon(QPixmap::fromImage(SymbolIcon::symbolImage(symbol, 32, menu.palette().color(QPalette::Text))));
}

} // namespace

std::optional<SessionRestartAvailability> MacSessionActionContextMenu::availability(const MacSessionActionPerformer& performer)
{
    const FleetSearchSession& s = performer.row.session;
    if (!s.live || !performer.continuity) return std::nullopt;
    return performer.continuity->cachedRestartAvailability(s.machine.rawValue, s.cli.rawValue);
}

void MacSessionActionContextMenu::fill(QMenu& menu, const MacSessionActionPerformer& performer, std::function<void()> onKill)
{
    menu.clear();
    const std::optional<SessionRestartAvailability> known = availability(performer);
    // The update-restart section goes first; its three actions are not repeated below.
    const FleetSearchSession& session = performer.row.session;
    // Copied once, so the skipping in the loop and the section filled after it rest on the same
    // state. A store that isn't live counts as having no entry.
    const std::optional<ContinuitySessionState> entry =
        performer.continuity && performer.continuity->isLive()
        ? performer.continuity->state(session.machine.rawValue, session.cli.rawValue, session.sessionID).copy()
        : std::nullopt;
    const bool updateSection = ContinuityUpdateMenu::make(entry).has_value();
    for (const SessionActionItem& item : performer.items(known)) {
        const QString title = SessionRowMenuText::escaped(item.title());
        const SessionActionID id = item.id();
        if (updateSection && (id.kind() == SessionActionID::Case::restartNow ||
                              id.kind() == SessionActionID::Case::cancelQueuedRestart ||
                              id.kind() == SessionActionID::Case::autoUpdate))
            continue;
        // A parent gets no connection of its own; choosing one of its children is what performs
        // something.
        if (!item.children.isEmpty()) {
            QMenu* sub = menu.addMenu(contextMenuIcon(item.systemImage(), menu), title);
            sub->setObjectName(QStringLiteral("session-menu-") + item.title());
            sub->menuAction()->setEnabled(!item.isDisabled);
            for (const SessionActionItem& child : item.children) {
                QAction* a = sub->addAction(SessionRowMenuText::escaped(child.title()));
                a->setEnabled(!child.isDisabled);
                const SessionActionID childID = child.id();
                QObject::connect(a, &QAction::triggered, &menu, [performer, childID, known] { performer.perform(childID, known); });
            }
            continue;
        }
        QAction* a = menu.addAction(contextMenuIcon(item.systemImage(), menu), title);
        // An on-state that is present but false still makes a checkable entry, left unchecked. The
        // new checked value isn't passed on: `perform` gets just the id and, for the automatic
        // update, flips the stored value itself.
        if (item.isOn) {
            a->setCheckable(true);
            a->setChecked(*item.isOn);
            QObject::connect(a, &QAction::triggered, &menu, [performer, id, known] { performer.perform(id, known); });
            continue;
        }
        a->setEnabled(!item.isDisabled);
        if (item.role == SessionActionItem::Role::destructive) a->setProperty("destructive", true);
        if (id.kind() == SessionActionID::Case::kill)
            QObject::connect(a, &QAction::triggered, &menu, [onKill] {
                // An empty callback makes the entry do nothing rather than throw
                // `std::bad_function_call`.
                if (onKill) onKill();
            });
        else
            QObject::connect(a, &QAction::triggered, &menu, [performer, id, known] { performer.perform(id, known); });
        if (const std::optional<QString> line = item.detailLine()) {
            QAction* reason = menu.addAction(SessionRowMenuText::escaped(*line));
            reason->setEnabled(false);
            reason->setProperty("reasonLine", true);
        }
    }
    if (updateSection) ContinuityUpdateMenu::fill(menu, entry, performer.continuity);
}

} // namespace tolvane
