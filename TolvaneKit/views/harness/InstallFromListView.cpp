/*
 * Lets the user pair a machine with a CLI that can be installed there and hands the pair to the
 * store. The pickers write only a machine key and a CLI id; machine(), installable() and chosen()
 * work out the real objects from those and the store's data on each call. Both setters and both
 * store signals end in refreshState(), which rebuilds the options and the button, note and footer.
 */
#include "TolvaneKit/views/harness/InstallFromListView.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/harness/HarnessManageStore.h"
#include "TolvaneKit/views/harness/HarnessFormParts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

InstallFromListView::InstallFromListView(HarnessManageStore* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("install-from-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* rows = nullptr;
    QWidget* section = harnessui::section(QStringLiteral("install-section"), QString(), QStringLiteral("-"), &rows, this);
    column->addWidget(section);
    m_footer = harnessui::sectionFooter(section);

    harnessui::ChoiceField machineField;
    machineField.title = QStringLiteral("Machine");
    machineField.id = QStringLiteral("install-machine");
    // The picker reads and writes through this pair, so the view's key stays the single source. An
    // empty optional is ignored, which keeps the last machine when the picker reports no value.
    machineField.selection = {[this] { return std::optional<QString>(m_machineKey); },
                              [this](const std::optional<QString>& v) {
                                  if (v) setMachineKey(*v);
                              }};
    machineField.prompt = QStringLiteral("Filter machines");
    m_machinePicker = harnessui::choice(std::move(machineField), section);
    rows->addWidget(m_machinePicker);

    harnessui::ChoiceField cliField;
    cliField.title = QStringLiteral("CLI");
    cliField.id = QStringLiteral("install-cli");
    // Reports chosen() and not m_cliID, so the preselected first entry shows as selected although
    // the user has not picked it.
    cliField.selection = {[this] {
                              const std::optional<HarnessProfile> c = chosen();
                              return std::optional<QString>(c ? c->id : QString());
                          },
                          [this](const std::optional<QString>& v) {
                              if (v) setCLI(*v);
                          }};
    cliField.prompt = QStringLiteral("Filter CLIs");
    m_cliPicker = harnessui::choice(std::move(cliField), section);
    rows->addWidget(m_cliPicker);
    m_note = harnessui::text(HarnessMatrix::installsOnlyNote(), QStringLiteral("install-installs-only"), ConsolePalette::muted,
                             harnessui::caption(), section);
    rows->addWidget(m_note);
    m_install = harnessui::button(QStringLiteral("Install"), QStringLiteral("install-start"), section);
    connect(m_install, &QPushButton::clicked, this, &InstallFromListView::install);
    rows->addWidget(m_install, 0, Qt::AlignLeft);
    m_empty = harnessui::text(QString(), QStringLiteral("install-empty"), ConsolePalette::muted, DesignFont::footnote(), section);
    rows->addWidget(m_empty);

    connect(m_store, &HarnessManageStore::matrixChanged, this, &InstallFromListView::refreshState);
    connect(m_store, &HarnessManageStore::busyChanged, this, &InstallFromListView::refreshState);
    // The pickers have no options yet and the empty line and footer have no text, so this first
    // pass must come after every widget exists.
    refreshState();
}

QList<HarnessMachine> InstallFromListView::machineList() const
{
    // The matrix's machines win once it is held; until then the store's own list fills the picker.
    return m_store->matrix() ? m_store->matrix()->machines : m_store->machines();
}

std::optional<HarnessMachine> InstallFromListView::machine() const
{
    for (const HarnessMachine& m : machineList())
        if (m.key == m_machineKey) return m;
    const QList<HarnessMachine> fallback = m_store->fallbackMachines();
    if (!fallback.isEmpty()) return fallback.first();
    return std::nullopt;
}

QList<HarnessProfile> InstallFromListView::installable() const
{
    return m_store->matrix() ? m_store->matrix()->installable(m_machineKey) : QList<HarnessProfile>{};
}

// The stored id counts only while it is in the installable list. With a list of a, b and a stored
// id c, this gives a; on a machine where c is installable it gives c again, because the fallback
// never overwrites m_cliID.
std::optional<HarnessProfile> InstallFromListView::chosen() const
{
    const QList<HarnessProfile> list = installable();
    for (const HarnessProfile& p : list)
        if (p.id == m_cliID) return p;
    if (!list.isEmpty()) return list.first();
    return std::nullopt;
}

void InstallFromListView::setMachineKey(const QString& key)
{
    m_machineKey = key;
    refreshState();
}

void InstallFromListView::setCLI(const QString& id)
{
    m_cliID = id;
    refreshState();
}

void InstallFromListView::install()
{
    const std::optional<HarnessProfile> cli = chosen();
    const std::optional<HarnessMachine> target = machine();
    // Both are looked up again at the click, and a missing one ends the call without starting a
    // task.
    if (!cli || !target) return;
    // The task captures the store pointer and copies of the two values, not the view, so a later
    // picker change cannot alter a running install.
    HarnessManageStore* store = m_store;
    const HarnessMachine on = *target;
    const HarnessProfile what = *cli;
    OwnedTask::start(this, QStringLiteral("harness install"), [store, on, what](CancellationToken) { return store->install(on, what); });
}

void InstallFromListView::refreshState()
{
    QList<QPair<QString, QString>> machines;
    for (const HarnessMachine& m : machineList()) machines.append({m.key, m.label});
    m_machinePicker->setOptions(harnessui::options(machines));
    const QList<HarnessProfile> list = installable();
    QList<QPair<QString, QString>> clis;
    for (const HarnessProfile& p : list) clis.append({p.id, p.label});
    m_cliPicker->setOptions(harnessui::options(clis));
    const std::optional<HarnessProfile> c = chosen();
    const bool any = !list.isEmpty();
    m_cliPicker->setVisible(any);
    m_install->setVisible(any);
    // The check on c also guards the dereference after it. Busy is keyed by CLI id alone, so a
    // request for this CLI disables the button whichever machine is selected.
    m_install->setEnabled(c && !m_store->busy().contains(c->id));
    m_note->setVisible(any && c && HarnessMatrix::installsOnly(*c, m_machineKey));
    m_empty->setVisible(!any);
    m_empty->setText(m_store->matrix() ? QStringLiteral("Every listed CLI is already installed on this machine (or it is unreachable).")
                                       : QStringLiteral("Loading the CLI list\u2026"));
    m_empty->setAccessibleName(m_empty->text());
    const std::optional<HarnessMachine> target = machine();
    // Falls back to the raw key when no machine can be found, so the sentence still names a
    // target.
    m_footer->setText(QStringLiteral("The install command for ") + (target ? target->label : m_machineKey) +
                      QStringLiteral(" is typed into a terminal you can watch in the session list."));
}

} // namespace tolvane
