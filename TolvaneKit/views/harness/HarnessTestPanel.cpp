/*
 * Lets one CLI be tested on a chosen machine and shows the outcome, with m_machine and the run as
 * the state behind the display. Choosing a machine goes through setMachine, which redraws and, if
 * the panel is visible, starts a read; showing the panel starts one too, while the Test button
 * starts a test. The panel uses no return value from these tasks: the run signals changed, and
 * refreshState works out the lines and the report from the run's getters. Hiding the panel cancels
 * the read and stops the run.
 */
#include "TolvaneKit/views/harness/HarnessTestPanel.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/harness/HarnessMatrix.h"
#include "TolvaneKit/stores/harness/HarnessTestRun.h"
#include "TolvaneKit/views/harness/CapabilityReportView.h"
#include "TolvaneKit/views/harness/HarnessFormParts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// The harness and machines parameters are moved from in the initialiser list, so the body must use
// m_harness and m_machines.
HarnessTestPanel::HarnessTestPanel(HarnessProfile harness, QList<HarnessMachine> machines, HarnessTestRun* run, QWidget* parent)
    : QWidget(parent)
    , m_harness(std::move(harness))
    , m_machines(std::move(machines))
    , m_run(run)
{
    setObjectName(QStringLiteral("harness-test-panel"));
    m_run->setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);

    auto* controls = new QHBoxLayout;
    QList<QPair<QString, QString>> pairs;
    for (const HarnessMachine& m : m_machines) pairs.append({m.key, m.label});
    harnessui::ChoiceField field;
    field.title = QStringLiteral("Machine to test ") + m_harness.label + QStringLiteral(" on");
    field.id = QStringLiteral("harness-test-machine");
    field.options = harnessui::options(pairs);
    // The picker reads m_machine through this getter and holds no choice of its own here. A
    // cleared selection is ignored, so a machine stays chosen.
    field.selection = {[this] { return std::optional<QString>(m_machine); },
                       [this](const std::optional<QString>& v) {
                           if (v) setMachine(*v);
                       }};
    field.prompt = QStringLiteral("Filter machines");
    field.showsLabel = false;
    field.style = FilterablePickerRowStyle::bordered;
    m_picker = harnessui::choice(std::move(field), this);
    controls->addWidget(m_picker, 1);
    m_test = harnessui::button(QStringLiteral("Test"), QStringLiteral("harness-test-start"), this);
    connect(m_test, &QPushButton::clicked, this, [this] {
        // Run and machine are copied at the click, so a later change of machine does not redirect
        // a test already asked for.
        HarnessTestRun* run = m_run;
        const QString machine = m_machine;
        OwnedTask::start(this, QStringLiteral("harness test start"),
                         [run, machine](CancellationToken) { return run->start(machine); });
    });
    controls->addWidget(m_test);
    column->addLayout(controls);

    m_note = harnessui::text(HarnessMatrix::installsOnlyNote(), QStringLiteral("harness-test-installs-only"),
                             ConsolePalette::muted, harnessui::caption(), this);
    column->addWidget(m_note);
    m_progress = harnessui::text(QString(), QStringLiteral("harness-test-progress"), ConsolePalette::text,
                                 harnessui::caption(), this);
    column->addWidget(m_progress);
    m_error = harnessui::text(QString(), QStringLiteral("harness-test-error"), ConsolePalette::danger, harnessui::caption(), this);
    harnessui::selectable(m_error);
    column->addWidget(m_error);
    m_notTested = harnessui::text(QStringLiteral("Not tested on this machine yet."), QStringLiteral("harness-test-not-tested"),
                                  ConsolePalette::muted, harnessui::caption(), this);
    column->addWidget(m_notTested);
    m_report = new CapabilityReportView(HarnessTestReport{}, this);
    column->addWidget(m_report);

    // Connected before the first refresh, which sets the initial visibility; until then the
    // progress, error and report widgets would all count as shown.
    connect(m_run, &HarnessTestRun::changed, this, &HarnessTestPanel::refreshState);
    refreshState();
}

// Falls back to the key itself when the list has no such machine, for example "server" with an
// empty list.
QString HarnessTestPanel::machineLabel() const
{
    for (const HarnessMachine& m : m_machines)
        if (m.key == m_machine) return m.label;
    return m_machine;
}

// Choosing the current machine again does nothing, so it starts no second read. The picker is
// refreshed because the change may come from code and not from the picker.
void HarnessTestPanel::setMachine(const QString& key)
{
    if (key == m_machine) return;
    m_machine = key;
    m_picker->refresh();
    refreshState();
    // A hidden panel only remembers the machine; showEvent does the read later.
    if (isVisible()) readCurrent();
}

// Cancels the earlier read first, so that a slow answer for the previous machine does not compete
// with the new one. The token is passed on to the run, which is what lets the cancel reach the
// read.
void HarnessTestPanel::readCurrent()
{
    if (m_reading) m_reading->cancel();
    HarnessTestRun* run = m_run;
    const QString machine = m_machine;
    m_reading = OwnedTask::start(this, QStringLiteral("harness test read"),
                                 [run, machine](CancellationToken token) { return run->read(machine, token); });
}

void HarnessTestPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    readCurrent();
}

// The token is dropped after the cancel, so the next showing starts with no read to cancel.
void HarnessTestPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_reading) m_reading->cancel();
    m_reading.reset();
    m_run->stop();
}

// Recomputes every line from the run and the chosen machine, so it can be called at any time and
// in any order with other changes.
void HarnessTestPanel::refreshState()
{
    const bool running = m_run->running();
    m_test->setEnabled(!running);
    m_note->setVisible(HarnessMatrix::installsOnly(m_harness, m_machine));
    m_progress->setText(QStringLiteral("Testing ") + m_harness.label + QStringLiteral(" on ") + machineLabel() + QStringLiteral("\u2026"));
    m_progress->setVisible(running);
    m_error->setText(m_run->error().value_or(QString()));
    m_error->setVisible(m_run->error().has_value());
    // Needs a finished load with neither report nor error: before loading, the line would claim a
    // result not yet known, and after a failure it would contradict the error line.
    m_notTested->setVisible(!m_run->report() && m_run->loaded() && !m_run->error());
    // Without a report the view keeps its last content and is merely hidden by the next line.
    if (m_run->report()) m_report->setReport(*m_run->report());
    m_report->setVisible(m_run->report().has_value());
}

} // namespace tolvane
