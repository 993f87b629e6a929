/*
 * Fills a tray menu from the list of local sessions and turns its clicks into signals and fleet
 * flags. The menu is built once in the constructor and again from nothing at each sessionsChanged,
 * so no entry has to be updated in place. The owner connects to the signals; this class itself
 * brings no window forward and does not quit. The store and the fleet object are held by reference
 * and must outlive it.
 */
#include "TolvaneMac/tray/MenuBarContent.h"

#include "TolvaneKit/components/AppVersionIdentity.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/terminal/TmuxStore.h"

#include <QtWidgets/QMenu>

namespace tolvane {

MenuBarContent::MenuBarContent(TmuxStore& store, FleetOps& ops, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_ops(ops)
    , m_menu(new QMenu)
{
    m_menu->setObjectName(QStringLiteral("menu-bar-content"));
    m_menu->setTitle(QStringLiteral("Tolvane"));
    connect(&m_store, &TmuxStore::sessionsChanged, this, &MenuBarContent::rebuild);
    // The signal reports later changes, so the sessions already there are read now.
    rebuild();
}

MenuBarContent::~MenuBarContent()
{
    // A QMenu cannot have a plain QObject as parent, so nothing else would delete it; pointers
    // taken from menu() end here.
    delete m_menu;
}

QString MenuBarContent::caption()
{
    return QStringLiteral("Tolvane Desktop ") + AppVersionIdentity::current().display();
}

QString MenuBarContent::statusLine(qsizetype count)
{
    // Zero or a negative count gives the same text.
    if (count <= 0) return QStringLiteral("No sessions running");
    return QString::number(count) + QStringLiteral(" session") + (count == 1 ? QString() : QStringLiteral("s"))
           + QStringLiteral(" running");
}

QString MenuBarContent::sessionTitle(const LocalSession& session)
{
    // A title that is set but empty is still used; the id steps in when there is none, so
    // "3f9a1c2e-77b0" shows as "3f9a1c2e".
    return session.cli + QStringLiteral(": ") + (session.title ? *session.title : session.id.left(8));
}

void MenuBarContent::rebuild()
{
    // Deletes the menu's own actions together with their connections, so a click does not fire
    // twice after a rebuild. Do not keep pointers to these actions.
    m_menu->clear();
    // The local variable hides the method of the same name, hence the class name in the call.
    QAction* caption = m_menu->addAction(MenuBarContent::caption());
    caption->setEnabled(false);
    caption->setObjectName(QStringLiteral("menu-caption"));
    m_menu->addSeparator();
    QAction* status = m_menu->addAction(statusLine(m_store.sessions().size()));
    status->setEnabled(false);
    status->setObjectName(QStringLiteral("menu-status"));
    m_menu->addSeparator();
    const QList<LocalSession>& sessions = m_store.sessions();
    // The status line above counts the full list: with 11 sessions it says 11 while 8 are listed.
    for (qsizetype i = 0; i < sessions.size() && i < maxSessionItems; ++i) {
        QAction* item = m_menu->addAction(sessionTitle(sessions[i]));
        item->setObjectName(QStringLiteral("menu-session"));
        // The signal carries no session, so these items just bring the application forward.
        connect(item, &QAction::triggered, this, &MenuBarContent::activateRequested);
    }
    m_menu->addSeparator();
    const auto fleetItem = [this](const QString& title, FleetOps::Flag flag) {
        QAction* item = m_menu->addAction(title);
        // The flag is captured by value because the click comes long after fleetItem has returned.
        connect(item, &QAction::triggered, this, [this, flag] {
            Q_EMIT activateRequested();
            m_ops.set(flag, true);
        });
    };
    fleetItem(QStringLiteral("New session…"), FleetOps::Flag::newSession);
    fleetItem(QStringLiteral("Machine icons && names…"), FleetOps::Flag::machineDisplay); // "&&": a plain "&"
    fleetItem(QStringLiteral("Update all CLIs…"), FleetOps::Flag::update);
    fleetItem(QStringLiteral("Assign a task…"), FleetOps::Flag::assign);
    fleetItem(QStringLiteral("Fleet Supervisor…"), FleetOps::Flag::supervisor);
    m_menu->addSeparator();
    QAction* settings = m_menu->addAction(QStringLiteral("Settings…"));
    settings->setObjectName(QStringLiteral("tray-settings"));
    // Settings and Quit emit their own signals and not activateRequested, so their receivers
    // decide what comes to the front.
    connect(settings, &QAction::triggered, this, &MenuBarContent::settingsRequested);
    QAction* open = m_menu->addAction(QStringLiteral("Open Tolvane Desktop"));
    connect(open, &QAction::triggered, this, &MenuBarContent::activateRequested);
    QAction* quit = m_menu->addAction(QStringLiteral("Quit"));
    connect(quit, &QAction::triggered, this, &MenuBarContent::quitRequested);
}

} // namespace tolvane
