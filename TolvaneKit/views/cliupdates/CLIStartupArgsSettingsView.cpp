/*
 * Builds one scrolling page of settings over a store and keeps it current through two slots.
 * buildFields() answers documentChanged by replacing the argument rows and refilling the switches
 * and the hour; updateState() answers stateChanged by setting only labels, visibility and enabled
 * states. Edits go straight from each control into the store, and Save sends what the store then
 * holds. Loads begun by showing the page belong to the page and are cancelled on hide, while those
 * begun by a button go through startOwned(), which uses the application object as owner. m_filling
 * marks the moments when the switches are being set from the store.
 */
#include "TolvaneKit/views/cliupdates/CLIStartupArgsSettingsView.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/ConsolePrimaryButton.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/cliupdates/CLIStartupArgsRules.h"
#include "TolvaneKit/stores/cliupdates/CLIStartupArgsStore.h"
#include "TolvaneKit/views/clisignin/CLISignInText.h"
#include "TolvaneKit/views/cliupdates/CLIUpdateFailureLink.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Fixes the weight to normal, so callers pass only text, name, colour and scale.
QLabel* startupArgsLine(const QString& text, const QString& id, DynamicColor color, double scale, QWidget* parent)
{
    return clisignin::textLine(text, id, color, scale, QFont::Normal, parent);
}

/// A titled group: header, content column, optional footer.
QVBoxLayout* startupArgsSection(QVBoxLayout* page, const QString& header, const QString& footer, QWidget* parent, const QString& id)
{
    // The caller gets the inner content column, not the outer one, so rows added long after
    // construction still land between the header and the footer. An empty header or footer adds no
    // label.
    auto* box = new QWidget(parent);
    box->setObjectName(id);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!header.isEmpty()) column->addWidget(clisignin::textLine(header, id + QStringLiteral("-header"), ConsolePalette::muted, 0.85, QFont::DemiBold, box));
    auto* content = new QVBoxLayout;
    content->setSpacing(8);
    column->addLayout(content);
    if (!footer.isEmpty()) column->addWidget(startupArgsLine(footer, id + QStringLiteral("-footer"), ConsolePalette::muted, 0.8, box));
    page->addWidget(box);
    return content;
}

} // namespace

// Clamps the hour to 0 to 23, then turns it into a 12-hour clock. Hours 0 and 12 are special
// because h % 12 would give 0: 0 becomes "12:00 AM", 12 becomes "12:00 PM" and 15 becomes "3:00
// PM". Out of range, 30 is clamped to 23 and gives "11:00 PM".
QString CLIStartupArgsSettingsView::hourTitle(qint64 hour)
{
    const qint64 h = qBound<qint64>(qint64(0), hour, qint64(23));
    const qint64 clock = (h == 0 || h == 12) ? 12 : h % 12;
    return QString::number(clock) + QStringLiteral(":00 ") + (h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

CLIStartupArgsSettingsView::CLIStartupArgsSettingsView(APIClient client, ErrorOutbox* errors, QWidget* parent)
    : QWidget(parent), m_client(client), m_store(new CLIStartupArgsStore(client, errors, this)), m_errors(errors)
{
    setObjectName(QStringLiteral("cli-args-page"));
    setAccessibleName(QStringLiteral("Settings for all CLIs"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("cli-args-scroll"));
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroller);
    auto* content = new QWidget;
    auto* page = new QVBoxLayout(content);
    page->setContentsMargins(16, 12, 16, 16);
    page->setSpacing(18);
    scroller->setWidget(content);
    page->addWidget(clisignin::textLine(QStringLiteral("Settings for all CLIs"), QStringLiteral("cli-args-title"), ConsolePalette::text, 1.3,
                                        QFont::DemiBold, content));

    // 1. Load problem.
    m_loadProblem = new QWidget(content);
    m_loadProblem->setObjectName(QStringLiteral("cli-args-load-problem"));
    auto* problem = new QHBoxLayout(m_loadProblem);
    problem->setContentsMargins(0, 0, 0, 0);
    m_loadError = startupArgsLine(QString(), QStringLiteral("cli-args-load-error"), ConsolePalette::danger, 0.9, m_loadProblem);
    problem->addWidget(m_loadError, 1);
    auto* retry = new QPushButton(QStringLiteral("Try again"), m_loadProblem);
    retry->setObjectName(QStringLiteral("cli-args-try-again"));
    retry->setAccessibleName(QStringLiteral("Try again"));
    retry->setFlat(true);
    // Retrying goes through startOwned(), so unlike the load begun by showEvent() it is not
    // cancelled when the page is hidden.
    connect(retry, &QPushButton::clicked, this, [this] {
        startOwned(QStringLiteral("cli settings load"), [](CLIStartupArgsStore* s, CancellationToken t) { return s->load(t); });
    });
    problem->addWidget(retry);
    page->addWidget(m_loadProblem);

    // 2-3. Startup and resume arguments.
    m_startupRows = startupArgsSection(page, QStringLiteral("Startup arguments"),
                                       QStringLiteral("Appended when a CLI starts a new session, on whichever machine you launch it. These values are passed as arguments."),
                                       content, QStringLiteral("cli-args-startup"));
    // This label stays at the top of the startup rows for the page's whole life; updateState()
    // only shows or hides it. buildFields() also uses its parent widget when it makes rows, so it
    // must exist before the first call.
    m_noCLIs = startupArgsLine(QStringLiteral("No CLIs reported by the server."), QStringLiteral("cli-args-no-clis"), ConsolePalette::muted, 0.9, content);
    m_startupRows->addWidget(m_noCLIs);
    m_resumeRows = startupArgsSection(page, QStringLiteral("Resume arguments"),
                                      QStringLiteral("Used when a CLI resumes an existing session. Leave a field blank to use that CLI's startup arguments."),
                                      content, QStringLiteral("cli-args-resume"));

    // 4. Where they apply.
    page->addWidget(startupArgsLine(QStringLiteral("These arguments apply to every machine. Model defaults are under Models & checks."),
                                    QStringLiteral("cli-args-every-machine"), ConsolePalette::muted, 0.85, content));

    // 5. Session import.
    QVBoxLayout* import = startupArgsSection(page, QStringLiteral("Session import"), QString(), content, QStringLiteral("cli-args-import-section"));
    m_import = new AccentSwitch(QStringLiteral("Import sessions started outside Tolvane"), content);
    m_import->setObjectName(QStringLiteral("cli-args-import"));
    m_import->setAccessibleName(m_import->text());
    connect(m_import, &QAbstractButton::toggled, this, [this](bool on) {
        // Skipped while buildFields() sets the switch from the store, so that only a change made
        // on the page is written back.
        if (!m_filling) m_store->setImportPreexisting(on);
    });
    import->addWidget(m_import);
    import->addWidget(startupArgsLine(QStringLiteral("When on, Import/Resume lists include every session each CLI has on a machine, including sessions "
                                                     "made before Tolvane or in a terminal."),
                                      QStringLiteral("cli-args-import-help"), ConsolePalette::muted, 0.8, content));

    // 6. Automatic updates.
    QVBoxLayout* automatic = startupArgsSection(page, QStringLiteral("Automatic updates"), QString(), content, QStringLiteral("cli-args-auto-section"));
    m_auto = new AccentSwitch(CliAutoUpdate::title(), content);
    m_auto->setObjectName(QStringLiteral("cli-args-auto-switch"));
    m_auto->setAccessibleName(CliAutoUpdate::title());
    connect(m_auto, &QAbstractButton::toggled, this, [this](bool on) {
        // The hour comes from the store, so turning the switch changes only the enabled half of
        // the setting and leaves the chosen hour alone.
        if (!m_filling) m_store->setAutoUpdate(CliAutoUpdate::make(on, m_store->autoUpdate().hour));
    });
    automatic->addWidget(m_auto);
    FilterablePickerRow<qint64>::Options hour;
    hour.title = QStringLiteral("Run at");
    // The picker's two callbacks hold a guarded pointer instead of the page. Once the store is
    // gone, reading gives no selection and writing does nothing.
    QPointer<CLIStartupArgsStore> store = m_store;
    hour.selection = {[store] { return store ? std::optional<qint64>(store->autoUpdate().hour) : std::nullopt; },
                      [store](const std::optional<qint64>& v) {
                          // The mirror of the switch handler: the enabled flag is kept from the
                          // store and only the hour is replaced. A cleared selection is ignored,
                          // since the setting needs an hour.
                          if (store && v) store->setAutoUpdate(CliAutoUpdate::make(store->autoUpdate().enabled, *v));
                      }};
    for (qint64 h = 0; h < 24; ++h) {
        FilterableOption<qint64> option;
        // The id is the hour itself, the same number the store holds, while the title is for
        // display: id 13 is listed as "1:00 PM".
        option.id = h;
        option.title = hourTitle(h);
        hour.options.append(option);
    }
    hour.placeholder = QStringLiteral("Choose\u2026");
    hour.prompt = QStringLiteral("Filter times");
    hour.emptyMessage = QStringLiteral("No matches");
    hour.style = FilterablePickerRowStyle::form;
    m_hour = new FilterablePickerRow<qint64>(hour, content);
    m_hour->setObjectName(QStringLiteral("cli-args-hour"));
    m_hour->setAccessibleName(QStringLiteral("Run at"));
    automatic->addWidget(m_hour);
    automatic->addWidget(startupArgsLine(CliAutoUpdate::help(), QStringLiteral("cli-args-auto-help"), ConsolePalette::muted, 0.8, content));
    // Holds the error and next-run lines from the start. updateState() later inserts the last-run
    // link at index 0, above both, once a schedule is known.
    m_scheduleBox = new QWidget(content);
    m_scheduleLayout = new QVBoxLayout(m_scheduleBox);
    m_scheduleLayout->setContentsMargins(0, 0, 0, 0);
    m_scheduleLayout->setSpacing(4);
    m_scheduleError = startupArgsLine(QString(), QStringLiteral("cli-args-schedule-error"), ConsolePalette::danger, 0.85, m_scheduleBox);
    m_scheduleLayout->addWidget(m_scheduleError);
    m_nextRun = startupArgsLine(QString(), QStringLiteral("cli-args-next-run"), ConsolePalette::muted, 0.85, m_scheduleBox);
    m_scheduleLayout->addWidget(m_nextRun);
    automatic->addWidget(m_scheduleBox);
    m_runNow = new ConsolePrimaryButton(QStringLiteral("Run now"), content);
    m_runNow->setObjectName(QStringLiteral("cli-args-run-now"));
    m_runNow->setAccessibleName(QStringLiteral("Run now"));
    connect(m_runNow, &QAbstractButton::clicked, this, [this] {
        // Only the request is started here. The busy text, the note and the error come back
        // through stateChanged and updateState().
        startOwned(QStringLiteral("cli update run now"), [](CLIStartupArgsStore* s, CancellationToken t) { return s->runNow(t); });
    });
    automatic->addWidget(m_runNow, 0, Qt::AlignLeft);
    m_runNote = startupArgsLine(QString(), QStringLiteral("cli-args-run-note"), clisignin::kSignedInGreen, 0.85, content);
    automatic->addWidget(m_runNote);
    m_runError = startupArgsLine(QString(), QStringLiteral("cli-args-run-error"), ConsolePalette::danger, 0.85, content);
    // Lets the user select and copy the error text with the mouse.
    m_runError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    automatic->addWidget(m_runError);

    // 7. Save.
    auto* saveRow = new QHBoxLayout;
    saveRow->setSpacing(8);
    m_save = new ConsolePrimaryButton(QStringLiteral("Save"), content);
    m_save->setObjectName(QStringLiteral("cli-args-save"));
    m_save->setAccessibleName(QStringLiteral("Save"));
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        // No field is read here, because each edit has already reached the store through its own
        // handler.
        startOwned(QStringLiteral("cli settings save"), [](CLIStartupArgsStore* s, CancellationToken t) { return s->save(t); });
    });
    saveRow->addWidget(m_save);
    saveRow->addStretch(1);
    m_saving = new ActivitySpinner(content, 12);
    m_saving->setObjectName(QStringLiteral("cli-args-saving"));
    saveRow->addWidget(m_saving);
    m_saveNote = startupArgsLine(QString(), QStringLiteral("cli-args-save-note"), ConsolePalette::muted, 0.85, content);
    saveRow->addWidget(m_saveNote);
    m_saveError = startupArgsLine(QString(), QStringLiteral("cli-args-save-error"), ConsolePalette::danger, 0.85, content);
    saveRow->addWidget(m_saveError);
    page->addLayout(saveRow);
    m_saveFooter = startupArgsLine(QString(), QStringLiteral("cli-args-save-footer"), ConsolePalette::muted, 0.8, content);
    page->addWidget(m_saveFooter);
    page->addStretch(1);

    // The two signals are kept apart because buildFields() replaces every line edit, which loses
    // the cursor, the selection and the focus. Running it for each state change would interrupt
    // someone who is typing.
    connect(m_store, &CLIStartupArgsStore::documentChanged, this, &CLIStartupArgsSettingsView::buildFields);
    connect(m_store, &CLIStartupArgsStore::stateChanged, this, &CLIStartupArgsSettingsView::updateState);
    // Signals cover only later changes, so both slots run once by hand to show what the store
    // holds now. They come last because they use nearly all the widgets made above.
    buildFields();
    updateState();
    setMinimumSize(560, 480);
}

// Cancels only the load that showing the page began. Work started through startOwned() is not
// tracked in a member and is left to run.
CLIStartupArgsSettingsView::~CLIStartupArgsSettingsView()
{
    if (m_appearLoad) m_appearLoad->cancel();
}

// Shared by "Try again", "Run now" and "Save". The caller passes a function that takes the store
// and a token and returns the task to await; the name passed in what labels the task.
void CLIStartupArgsSettingsView::startOwned(const QString& what, std::function<QCoro::Task<void>(CLIStartupArgsStore*, CancellationToken)> work)
{
    // Not tied to the page: a save or run that was started finishes.
    QPointer<CLIStartupArgsStore> store = m_store;
    OwnedTask::start(QCoreApplication::instance(), what, [store, work](CancellationToken token) -> QCoro::Task<void> {
        // The store is looked up again when the task body runs. If it has gone by then, the task
        // ends without calling work.
        if (!store) co_return;
        auto running = work(store, token);
        co_await std::move(running);
    });
}

// Starts a fresh load each time the page is shown. An earlier load still on record is cancelled
// first, so that two of them do not run side by side for one page.
void CLIStartupArgsSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_appearLoad) m_appearLoad->cancel();
    CLIStartupArgsStore* store = m_store;
    // With the page as owner and the token kept in m_appearLoad, both hideEvent() and the
    // destructor can stop this load.
    m_appearLoad = OwnedTask::start(this, QStringLiteral("cli settings load"), [store](CancellationToken token) { return store->load(token); });
}

void CLIStartupArgsSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_appearLoad) m_appearLoad->cancel();
    // Forgetting the token after cancelling keeps the next showEvent() or the destructor from
    // cancelling the same load again.
    m_appearLoad.reset();
}

// Throws away every argument row and makes new ones from the store's keys, then sets the two
// switches and the hour. Pointers obtained earlier from startupField() or resumeField() are stale
// after this.
void CLIStartupArgsSettingsView::buildFields()
{
    // The field's parent is the row widget, so deleting it takes the title label along. Deletion
    // is deferred because this slot may be reached while a signal from one of these fields is
    // still being handled.
    for (QLineEdit* field : std::as_const(m_startup)) field->parentWidget()->deleteLater();
    for (QLineEdit* field : std::as_const(m_resume)) field->parentWidget()->deleteLater();
    // Deferred deletion happens only when control is back in the event loop. Hiding the old rows
    // now takes them out of the layout at once, so old and new rows are not seen together.
    for (QLineEdit* field : std::as_const(m_startup)) field->parentWidget()->hide();
    for (QLineEdit* field : std::as_const(m_resume)) field->parentWidget()->hide();
    // Empties both maps before they are refilled, so a key that has left the catalogue no longer
    // leads to a field about to be deleted.
    m_startup.clear();
    m_resume.clear();
    const HarnessCatalog catalog = HarnessCatalogStore::shared().catalog();
    // Builds one row for either section. The resume flag picks the object name, the accessible
    // name, the store setter and the map, so a key "abc" gives "cli-args-resume-abc" when it is
    // true and "cli-args-startup-abc" when it is false.
    const auto addRow = [&](QVBoxLayout* rows, const QString& key, const QString& value, const QString& placeholder, bool resume) {
        // The starting parent is the same for both sections. Adding the row to a section's layout
        // below moves it under that section's own box.
        auto* row = new QWidget(m_noCLIs->parentWidget());
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        const QString title = CLIStartupArgsRules::title(key, catalog);
        QLabel* name = clisignin::textLine(title, QStringLiteral("cli-args-title-") + key, ConsolePalette::text, 0.9, QFont::Normal, row);
        name->setWordWrap(false);
        // One fixed width for all titles lines up the left edges of the fields in both sections;
        // without it each field would start where its title ends.
        name->setFixedWidth(96);
        line->addWidget(name);
        auto* field = new QLineEdit(value, row);
        field->setObjectName((resume ? QStringLiteral("cli-args-resume-") : QStringLiteral("cli-args-startup-")) + key);
        field->setAccessibleName(title + (resume ? QStringLiteral(" resume arguments") : QStringLiteral(" startup arguments")));
        field->setPlaceholderText(placeholder);
        QPointer<CLIStartupArgsStore> store = m_store;
        // textEdited is emitted for typing but not for text set by code, so filling a field never
        // writes to the store and no flag is needed here.
        connect(field, &QLineEdit::textEdited, this, [store, key, resume](const QString& text) {
            if (!store) return;
            if (resume) store->setResumeArg(key, text);
            else store->setArg(key, text);
        });
        line->addWidget(field, 1);
        rows->addWidget(row);
        (resume ? m_resume : m_startup).insert(key, field);
    };
    // Each key gets one row in both sections, in the order the store gives. An empty value leaves
    // the field blank, which lets the placeholder show.
    for (const QString& key : m_store->keys()) {
        addRow(m_startupRows, key, m_store->args().value(key), CLIStartupArgsRules::startupPlaceholder(key, catalog, HarnessCatalogStore::bundled()), false);
        addRow(m_resumeRows, key, m_store->resumeArgs().value(key), CLIStartupArgsRules::resumePlaceholder(), true);
    }
    // The switches emit toggled when set from code too. While this flag is up their handlers skip
    // the store, so loading a document does not count as editing it.
    m_filling = true;
    m_import->setOn(m_store->importPreexisting());
    m_auto->setOn(m_store->autoUpdate().enabled);
    m_hour->refresh();
    m_filling = false;
}

// Copies the store's state into labels and buttons without touching the argument fields, so it can
// run at any time, even while the user types. Optional texts follow one pattern: the label is
// visible only if there is a value, and its text is empty otherwise.
void CLIStartupArgsSettingsView::updateState()
{
    const CLIStartupArgsStore& s = *m_store;
    m_loadProblem->setVisible(s.loadError().has_value());
    m_loadError->setText(QStringLiteral("\u26A0 ") + s.loadError().value_or(QString()));
    // The accessible name leaves out the warning sign, so a screen reader gets the message alone.
    m_loadError->setAccessibleName(s.loadError().value_or(QString()));
    // An empty key list alone is not enough, since it is also empty before anything has arrived.
    // The text waits until the store is loaded and no load is running.
    m_noCLIs->setVisible(s.keys().isEmpty() && !s.loading() && s.loaded());

    // The last run and its failures, or the status error while none is known.
    if (s.schedule()) {
        // The link is made once and later given new statuses, so its open sheet or running request
        // survives a state change. The false argument turns off automatic opening, so here the
        // failure list opens on a click.
        if (!m_link) {
            m_link = new CLIUpdateFailureLink(*s.schedule(), m_client, false, m_errors, m_scheduleBox);
            m_scheduleLayout->insertWidget(0, m_link);
        } else {
            m_link->setStatus(*s.schedule());
        }
    }
    // Shown only while no schedule is known; once there is one, an error does not appear here.
    m_scheduleError->setVisible(!s.schedule() && s.scheduleError());
    m_scheduleError->setText(s.scheduleError().value_or(QString()));
    const std::optional<QString> next = s.schedule() ? s.schedule()->nextRunLine() : std::nullopt;
    m_nextRun->setVisible(next.has_value());
    m_nextRun->setText(next.value_or(QString()));

    m_runNow->setText(s.runBusy() ? QStringLiteral("Starting\u2026") : QStringLiteral("Run now"));
    // The button is disabled for as long as it reads "Starting…", so a second click cannot start
    // another run meanwhile.
    m_runNow->setEnabled(!s.runBusy());
    m_runNote->setVisible(s.runNote().has_value());
    m_runNote->setText(s.runNote().value_or(QString()));
    m_runError->setVisible(s.runError().has_value());
    m_runError->setText(s.runError().value_or(QString()));

    // The store alone decides whether saving is possible; the page adds no check of its own.
    m_save->setEnabled(s.canSave());
    m_saving->setVisible(s.saving());
    m_saveNote->setVisible(s.saveNote().has_value());
    m_saveNote->setText(s.saveNote().value_or(QString()));
    m_saveError->setVisible(s.saveError().has_value());
    m_saveError->setText(s.saveError().value_or(QString()));
    // Read once into a local so that the visibility and the text come from the same value.
    const std::optional<QString> footer = s.saveFooter();
    m_saveFooter->setVisible(footer.has_value());
    m_saveFooter->setText(footer.value_or(QString()));
}

} // namespace tolvane
