/*
 * A tool button that offers the CLIs a session can be handed to and emits `chosen` with the one
 * picked. `items` computes the entries from the source, the targets and the launch waits, and
 * `rebuildMenu` turns them into actions whenever one of these changes or the menu is about to
 * open. `updateState` keeps label and enabled state in step with the running flag and the targets.
 * `refreshWaiting` asks for new wait data in a task; the store's change signal then leads back to
 * `rebuildMenu`.
 */
#include "TolvaneMac/sessionactions/MacSessionHandoffMenu.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/FeatureIcon.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/sessionlifecycle/LaunchWait.h"

#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyleOptionToolButton>
#include <QtWidgets/QStylePainter>

namespace tolvane {

MacSessionHandoffMenu::MacSessionHandoffMenu(SessionHandoffSource source, QList<CLIKind> targets, LaunchWait* launchWait,
                                             std::function<APIClient()> makeClient, QWidget* parent)
    : QToolButton(parent), m_source(std::move(source)), m_targets(std::move(targets)), m_wait(launchWait),
      m_makeClient(std::move(makeClient)), m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("session-handoff-menu"));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setMenu(m_menu);
    setFont(DesignFont::body());
    // Rebuilding on opening picks up the current waits, and the connection below does so when they
    // change while the menu is open.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { rebuildMenu(); });
    if (m_wait) connect(m_wait, &LaunchWait::waitingChanged, this, [this] { rebuildMenu(); });
    updateState();
    rebuildMenu();
}

QString MacSessionHandoffMenu::labelText(bool isRunning)
{
    return isRunning ? QStringLiteral("Handing off\u2026") : QStringLiteral("Hand off to\u2026");
}

// Enabled targets come first, in the given order, followed by the waiting CLIs as disabled entries
// with the reason in the title. The second group comes from the wait store without consulting
// `targets`.
QList<MacSessionHandoffMenu::Item> MacSessionHandoffMenu::items(const SessionHandoffSource& source, const QList<CLIKind>& targets,
                                                                const LaunchWait& wait)
{
    const std::optional<MachineID> home = source.machine.homeMachine();
    QList<Item> result;
    for (const CLIKind& cli : targets)
        if (!wait.waits(cli, home)) result.append(Item{cli, cli.displayName(), true});
    for (const CLIKind& cli : wait.handoffWaiting(home, source.cli))
        result.append(Item{cli, cli.displayName() + QStringLiteral(" \u2014 ") + LaunchWait::text(), false});
    return result;
}

void MacSessionHandoffMenu::setRunning(bool running)
{
    m_running = running;
    updateState();
}

void MacSessionHandoffMenu::setSource(SessionHandoffSource source)
{
    // Compared before the move below overwrites the old source. A change of session on the same
    // machine needs no new wait data.
    const bool machineChanged = !(source.machine == m_source.machine);
    m_source = std::move(source);
    if (machineChanged && isVisible()) refreshWaiting();
    rebuildMenu();
}

void MacSessionHandoffMenu::setTargets(QList<CLIKind> targets)
{
    m_targets = std::move(targets);
    updateState();
    rebuildMenu();
}

void MacSessionHandoffMenu::updateState()
{
    setText(labelText(m_running));
    setAccessibleName(text());
    setEnabled(!m_running && !m_targets.isEmpty());
    update();
}

void MacSessionHandoffMenu::rebuildMenu()
{
    m_menu->clear();
    // `items` needs a wait store by reference, so without one the menu stays empty.
    if (!m_wait) return;
    for (const Item& item : items(m_source, m_targets, *m_wait)) {
        // Qt reads a single ampersand in an action's text as a shortcut marker; doubled, "A&B" is
        // shown as written.
        QAction* action = m_menu->addAction(QString(item.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setEnabled(item.enabled);
        if (item.enabled) {
            const CLIKind cli = item.cli;
            connect(action, &QAction::triggered, this, [this, cli] { Q_EMIT chosen(cli); });
        }
    }
}

void MacSessionHandoffMenu::showEvent(QShowEvent* event)
{
    QToolButton::showEvent(event);
    // Only the first show asks for wait data; later shows reuse what is there.
    if (!m_refreshedOnce) {
        m_refreshedOnce = true;
        refreshWaiting();
    }
}

void MacSessionHandoffMenu::refreshWaiting()
{
    const std::optional<MachineID> home = m_source.machine.homeMachine();
    // Needs a home machine, a wait store and a client factory; if one is missing, nothing is
    // started or counted.
    if (!home || !m_wait || !m_makeClient) return;
    ++m_refreshes;
    // The task works on copies and a guarded pointer, so a later `setSource` doesn't redirect it
    // and a destroyed store ends it early.
    QPointer<LaunchWait> wait(m_wait);
    const APIClient client = m_makeClient();
    const MachineID machine = *home;
    OwnedTask::start(this, QStringLiteral("handoff launch-wait refresh"),
                     [wait, client, machine](CancellationToken token) -> QCoro::Task<void> {
                         if (!wait) co_return;
                         QCoro::Task<void> refresh = wait->refresh(machine, client, token);
                         co_await std::move(refresh);
                     });
}

void MacSessionHandoffMenu::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Text, icon and menu flag are removed so the style draws just the button's frame and
    // background; icon and label are painted by hand below.
    option.text.clear();
    option.icon = QIcon();
    option.features &= ~QStyleOptionToolButton::HasMenu;
    p.drawComplexControl(QStyle::CC_ToolButton, option);
    const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    // Centres the 18-pixel icon vertically: a height of 32 puts its top at 7.
    const QRectF icon(8, (height() - 18) / 2.0, 18, 18);
    if (m_running)
        SymbolIcon::paint(p, icon, QStringLiteral("hourglass"), ink);
    else
        SymbolIcon::paint(p, icon, FeatureIcon::choose(QStringLiteral("handoff")).name, ink);
    p.setPen(ink);
    // The label starts at 34, 8 pixels after the icon's right edge at 26, and ends 6 before the
    // button's edge: at width 200 it spans 34 to 194.
    p.drawText(QRectF(34, 0, width() - 40, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace tolvane
