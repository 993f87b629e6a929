/*
 * Keeps a switch and an hour list in step with a store, in both directions. The constructor builds
 * the widgets, connects their change signals to edited() and the store's signals to refresh(),
 * then calls refresh() once for the first values. refresh() copies store state into the widgets,
 * while edited() sends both widget values to the store and asks it to save. The m_refreshing flag
 * keeps the two paths apart, so a value written by refresh() does not come back as a user's edit.
 */
#include "TolvaneKit/views/cliupdates/CLIAutoUpdateControls.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/stores/cliupdates/CLIUpdatesStore.h"
#include "TolvaneKit/views/clisignin/CLISignInText.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

CLIAutoUpdateControls::CLIAutoUpdateControls(CLIUpdatesStore* store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("cli-updates-auto"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_switch = new AccentSwitch(CliAutoUpdate::title(), this);
    m_switch->setObjectName(QStringLiteral("cli-updates-auto-switch"));
    m_switch->setAccessibleName(CliAutoUpdate::title());
    column->addWidget(m_switch);

    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    QLabel* runAt = clisignin::textLine(QStringLiteral("Run at"), QStringLiteral("cli-updates-auto-run-at"), ConsolePalette::text, 0.9, QFont::Normal, this);
    runAt->setWordWrap(false);
    line->addWidget(runAt);
    m_hour = new QComboBox(this);
    m_hour->setObjectName(QStringLiteral("cli-updates-auto-hour"));
    m_hour->setAccessibleName(QStringLiteral("Run at"));
    // Hours are added in order from 0, so an item's index equals its hour. refresh() and edited()
    // use the index directly and depend on that.
    for (int h = 0; h < 24; ++h) m_hour->addItem(CliAutoUpdate::hourLabel(h), h);
    line->addWidget(m_hour);
    m_spinner = new ActivitySpinner(this, 12);
    m_spinner->setObjectName(QStringLiteral("cli-updates-auto-saving"));
    line->addWidget(m_spinner);
    m_status = clisignin::textLine(QString(), QStringLiteral("cli-updates-auto-status"), ConsolePalette::muted, 0.85, QFont::Normal, this);
    line->addWidget(m_status, 1);
    column->addLayout(line);
    column->addWidget(clisignin::textLine(CliAutoUpdate::help(), QStringLiteral("cli-updates-auto-help"), ConsolePalette::muted, 0.85, QFont::Normal, this));

    connect(m_switch, &QAbstractButton::toggled, this, &CLIAutoUpdateControls::edited);
    connect(m_hour, &QComboBox::currentIndexChanged, this, &CLIAutoUpdateControls::edited);
    if (m_store)
        for (auto signal : {&CLIUpdatesStore::autoUpdateChanged, &CLIUpdatesStore::autoUpdateLoadedChanged, &CLIUpdatesStore::autoUpdateSavingChanged,
                            &CLIUpdatesStore::autoUpdateStatusChanged, &CLIUpdatesStore::autoUpdateErrorChanged})
            connect(m_store, signal, this, &CLIAutoUpdateControls::refresh);
    refresh();
}

void CLIAutoUpdateControls::refresh()
{
    if (!m_store) return;
    // Changing the widgets can emit the signals that edited() listens to. Without the flag,
    // setOn() could send the new switch state paired with the old hour before the next line has
    // run.
    m_refreshing = true;
    const CliAutoUpdate value = m_store->autoUpdate();
    m_switch->setOn(value.enabled);
    m_hour->setCurrentIndex(CliAutoUpdate::clampHour(value.hour));
    m_switch->setEnabled(m_store->autoUpdateLoaded());
    m_hour->setEnabled(m_store->autoUpdateLoaded());
    m_spinner->setVisible(m_store->autoUpdateSaving());
    const bool failed = m_store->autoUpdateError().has_value();
    // An error takes the place of the status text; with neither, the label is empty.
    const QString text = failed ? *m_store->autoUpdateError() : m_store->autoUpdateStatus().value_or(QString());
    m_status->setText(text);
    m_status->setAccessibleName(text);
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, (failed ? ConsolePalette::danger : ConsolePalette::muted).resolve(m_status));
    m_status->setPalette(palette);
    m_refreshing = false;
}

void CLIAutoUpdateControls::edited()
{
    if (m_refreshing || !m_store) return;
    // A change to either control sends the pair, so switch on with index 5 gives make(true, 5).
    // The store must get the value first, as the save call carries none.
    m_store->setAutoUpdate(CliAutoUpdate::make(m_switch->isOn(), m_hour->currentIndex()));
    m_store->saveAutoUpdateIfChanged();
}

} // namespace tolvane
