/*
 * Turns the list of slow and silent machines into child widgets and keeps them current. New lines,
 * a change of visibility, the gate's signal and hiding the group all lead to refresh(), which
 * splits the lines with divide(), replaces the child widgets and finishes with updateTicking().
 * There is no repeating timer: a tick sleeps until the next whole second and calls refresh(),
 * which starts another tick only if wantsTicks() still agrees. The hidden set is loaded from the
 * preferences when needed and not cached here.
 */
#include "TolvaneKit/views/machines/MachineReachLines.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/machines/OfflineMachineHides.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/views/machines/MachineNotAnsweringLine.h"
#include "TolvaneKit/views/machines/OfflineMachinesLine.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// The clock, the gate and any preferences passed in are borrowed and must outlive the block.
// m_ownPreferences has to stay declared before m_preferences in the class, because the second
// initialiser reads the first.
MachineReachLines::MachineReachLines(Clock* clock, Name name, Preferences* preferences, WorkingAnimationGate* gate,
                                     QWidget* parent)
    : QWidget(parent)
    , m_clock(clock ? clock : Clock::system())
    , m_name(std::move(name))
    , m_ownPreferences(preferences ? nullptr : std::make_unique<Preferences>())
    , m_preferences(preferences ? preferences : m_ownPreferences.get())
    , m_gate(gate)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("rail-reach-lines"));
    m_column->setContentsMargins(0, 0, 0, 2);
    m_column->setSpacing(0);
    if (m_gate) connect(m_gate, &WorkingAnimationGate::activeChanged, this, &MachineReachLines::refresh);
    hide();
}

MachineReachLines::~MachineReachLines() { m_tick.cancel(); }

// The order of the tests matters. Slow comes first, so a hidden machine that answers slowly still
// shows and a slow line never joins the group, whatever its age. Hidden machines drop out next,
// and only the rest are split by time. Both lists keep the input order.
MachineReachLines::Division MachineReachLines::divide(const QList<MachineReachLine>& lines, const QSet<QString>& hidden,
                                                      const QDateTime& now)
{
    Division division;
    for (const MachineReachLine& line : lines) {
        if (line.slow) division.single.append(line);
        else if (hidden.contains(line.owner)) continue;
        else if (line.isOffline(now)) division.group.append(line);
        else division.single.append(line);
    }
    return division;
}

void MachineReachLines::setLines(QList<MachineReachLine> lines)
{
    m_lines = std::move(lines);
    refresh();
}

void MachineReachLines::setSurfaceVisible(bool visible)
{
    // An unchanged value returns early, since refresh() would delete and rebuild every row.
    if (m_surfaceVisible == visible) return;
    m_surfaceVisible = visible;
    refresh();
}

QStringList MachineReachLines::texts() const { return m_texts; }

bool MachineReachLines::wantsTicks(const QDateTime& now) const
{
    if (!m_surfaceVisible || (m_gate && !m_gate->isActive())) return false;
    const QSet<QString> hidden = OfflineMachineHides::load(*m_preferences);
    for (const MachineReachLine& line : m_lines) {
        const qint64 age = line.since.msecsTo(now);
        // A slow line needs ticks only while its seconds counter is running.
        if (line.slow && age < MachineReachLine::offlineAfterMs) return true;
        // The limit itself is included here, so a silent line exactly at it still gets another
        // redraw that can move it into the group. Hidden silent lines are not drawn and need no
        // ticks.
        if (!line.slow && !hidden.contains(line.owner) && age <= MachineReachLine::offlineAfterMs) return true;
    }
    return false;
}

void MachineReachLines::refresh()
{
    // One reading of the clock serves the division and all rows, so they agree on the moment they
    // show.
    const QDateTime now = m_clock->now();
    const Division division = divide(m_lines, OfflineMachineHides::load(*m_preferences), now);
    // takeAt() only detaches the layout item; the widget and the item are separate objects and
    // both have to be deleted.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget(); // never from a line's own signal: hiding redraws queued
        delete item;
    }
    QStringList texts;
    for (const MachineReachLine& line : division.single) {
        auto* row = new MachineNotAnsweringLine(m_name(line.owner), line.since, line.slow, true, this);
        row->showAt(now);
        connect(row, &MachineNotAnsweringLine::retryRequested, this, &MachineReachLines::retryRequested);
        m_column->addWidget(row);
        texts.append(row->text());
    }
    if (!division.group.isEmpty()) {
        QStringList names;
        for (const MachineReachLine& line : division.group) names.append(m_name(line.owner));
        auto* group = new OfflineMachinesLine(names, this);
        // Copied into the callback because `division` is local. Hiding therefore covers the
        // machines this group was drawn with, even if m_lines has changed since.
        const QList<MachineReachLine> members = division.group;
        connect(group, &OfflineMachinesLine::retryRequested, this, &MachineReachLines::retryRequested);
        connect(group, &OfflineMachinesLine::hideRequested, this, [this, members] { hideGroup(members); });
        m_column->addWidget(group);
        texts.append(group->text());
    }
    m_texts = texts;
    setVisible(!texts.isEmpty());
    updateTicking();
}

void MachineReachLines::hideGroup(const QList<MachineReachLine>& group)
{
    QList<QString> keys;
    for (const MachineReachLine& line : group) keys.append(line.owner);
    // Saved before the redraw is queued, because refresh() reads the hidden set back from the
    // preferences.
    OfflineMachineHides::hide(keys, *m_preferences);
    // After the hide button's click has returned: the redraw deletes the group.
    QMetaObject::invokeMethod(this, &MachineReachLines::refresh, Qt::QueuedConnection);
}

void MachineReachLines::updateTicking()
{
    const bool wanted = wantsTicks(m_clock->now());
    // A tick already under way is left alone, so several refreshes within one second do not start
    // several tasks.
    if (wanted == m_ticking) return;
    m_ticking = wanted;
    if (!wanted) {
        m_tick.cancel();
        return;
    }
    QPointer<MachineReachLines> self(this);
    Clock* clock = m_clock;
    m_tick = OwnedTask::start(this, QStringLiteral("machine reach lines"), [self, clock](CancellationToken token) -> QCoro::Task<void> {
        for (;;) {
            // Ticks on whole seconds, so every counter moves together.
            const qint64 ms = clock->now().toMSecsSinceEpoch();
            // At 250 ms past a second this sleeps 750 ms; exactly on a second it sleeps 1000,
            // never 0. Adding 1000 and taking the remainder again keeps the value between 0 and
            // 999 for times before the epoch too.
            QCoro::Task<void> wait = clock->sleepFor(1000 - (ms % 1000 + 1000) % 1000, token);
            co_await std::move(wait);
            if (!self || token.isCancelled()) co_return;
            // This must be cleared before refresh(): otherwise updateTicking() would find the
            // wanted state already set and start no further tick.
            self->m_ticking = false; // the refresh decides again and starts the next tick
            self->refresh();
            co_return;
        }
    });
}

} // namespace tolvane
