/*
 * Edits the restart settings held in the shared settings store. Data goes round in a loop: a
 * control writes to the store, the store signals changed, and sync copies the store's state back
 * into the controls, the loading and error lines and the save button. The pane keeps no values of
 * its own, so changes made elsewhere in the store show up here too. Only the save button starts a
 * save. The store is held by reference and must outlive the pane.
 */
#include "TolvaneMac/settings/SettingsRestartPane.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SettingsV2SettingHighlight.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/ReopenWindow.h"
#include "TolvaneKit/stores/settings/SettingsStore.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SettingsRestartPane::SettingsRestartPane(SettingsStore& store, QWidget* parent) : QFrame(parent), m_store(store)
{
    setObjectName(QStringLiteral("settings-restart-box"));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    m_restore = new AccentSwitch(QStringLiteral("Restore sessions after restarts"));
    m_restore->setObjectName(QStringLiteral("settings-restore-after-restart"));
    m_restore->setAccessibleName(QStringLiteral("Restore sessions after restarts"));
    connect(m_restore, &QAbstractButton::toggled, this, [this](bool on) { m_store.setReconnectOnRestart(on); });
    // The wrapper carries the setting id by which search or navigation can find and light up the
    // switch; the id must match the one used there.
    column->addWidget(new SettingsV2SettingHighlight(QStringLiteral("sessions.restore-after-restart"), m_restore, std::nullopt, this));

    FilterablePickerRow<ReopenWindow>::Options options;
    options.title = reopenWindowTitle();
    // The picker's closures hold the store itself, so they do not depend on the pane.
    SettingsStore* s = &m_store;
    // The picker reads and writes its selection through this pair of functions, so the store
    // remains the one place where the value is kept.
    options.selection = {[s] { return std::optional<ReopenWindow>(s->reopenWindow()); },
                         [s](const std::optional<ReopenWindow>& w) {
                             // The picker can report no selection, but the store needs a window,
                             // so an empty choice is ignored and the old value stays.
                             if (w) s->setReopenWindow(*w);
                         }};
    for (ReopenWindow w : allReopenWindows()) {
        FilterableOption<ReopenWindow> option;
        option.id = w;
        option.title = label(w);
        options.options.append(option);
    }
    options.placeholder = QStringLiteral("Choose…");
    options.prompt = QStringLiteral("Filter windows");
    options.emptyMessage = QStringLiteral("No matches");
    auto* picker = new FilterablePickerRow<ReopenWindow>(std::move(options));
    picker->setObjectName(QStringLiteral("settings-reopen-window"));
    // The field has the plain QWidget type, which keeps the picker template out of the header;
    // sync casts it back.
    m_picker = picker;
    column->addWidget(new SettingsV2SettingHighlight(QStringLiteral("sessions.reopen-window"), picker, std::nullopt, this));
    column->addWidget(wrappedLabel(reopenWindowHelp(), DesignFont::system(11), &SystemColors::secondary, this));

    m_busy = new DesignLabel(QStringLiteral("Loading…"), DesignFont::system(11), SystemColors::secondary, this);
    m_busy->setObjectName(QStringLiteral("settings-restart-loading"));
    column->addWidget(m_busy);
    m_error = new DesignLabel(QString(), DesignFont::system(11), SystemColors::red, this);
    m_error->setObjectName(QStringLiteral("settings-restart-error"));
    // Error text is shown literally, even when it contains markup.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    m_save = new QPushButton(QStringLiteral("Save restart settings"), this);
    m_save->setObjectName(QStringLiteral("settings-save-restart"));
    m_save->setAccessibleName(QStringLiteral("Save restart settings"));
    m_save->setDefault(true);
    m_save->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_save, &QPushButton::clicked, this, [this] {
        SettingsStore* store = &m_store;
        // The task is owned by the store, not the pane, so a save that has begun is not tied to
        // the pane's life. The lambda captures the store pointer for the same reason and does not
        // touch the pane.
        OwnedTask::start(&m_store, QStringLiteral("restart settings save"), [store](CancellationToken) { return store->save(); });
    });
    column->addWidget(m_save);
    connect(&m_store, &SettingsStore::changed, this, &SettingsRestartPane::sync);
    // The store may have been loaded before this pane was made, in which case no changed signal
    // would come to fill the controls.
    sync();
}

void SettingsRestartPane::sync()
{
    {
        // Without the blocker, setOn could emit toggled, which would write the value back to the
        // store from inside its own change signal. The braces end the block before the rest of the
        // update, so the user's next toggle gets through.
        const QSignalBlocker quiet(m_restore);
        m_restore->setOn(m_store.reconnectOnRestart());
    }
    // The cast must name the same template type that the constructor created. The refresh makes
    // the picker read its selection from the store again.
    static_cast<FilterablePickerRow<ReopenWindow>*>(m_picker)->refresh();
    m_busy->setVisible(m_store.loading());
    m_error->setText(m_store.error().value_or(QString()));
    m_error->setVisible(m_store.error().has_value());
    // Before the first load the controls do not yet show stored values, so saving then could
    // overwrite them. With loaded true and loading and saving false the button is on; once saving
    // turns true it is off until the store reports the end.
    m_save->setEnabled(m_store.loaded() && !m_store.loading() && !m_store.saving());
}

} // namespace tolvane
