/*
 * Builds a settings panel and redraws its changing parts in refresh(), from two sources: the
 * shared updates store (switch, hour, saving lines) and the section's own members (schedule
 * status, run note and errors). An edit goes to the store, whose change signal comes back here to
 * redraw and ask for a save; once the saved value changes, the schedule is read again. The
 * coroutines loadStatus() and runNow() write the members and emit stateChanged, which leads to
 * refresh(), so they don't touch the widgets themselves. After each wait they check that the
 * section still exists before using it.
 */
#include "TolvaneKit/views/settings/MacCliAutoUpdateSection.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/ConsolePrimaryButton.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/models/cli/CliAutoUpdate.h"
#include "TolvaneKit/models/cli/UpdateScheduleRunNowResponse.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/cliupdates/CLIUpdatesStore.h"
#include "TolvaneKit/views/cliupdates/CLIUpdateFailureLink.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

DesignLabel* autoUpdateCaption(const QString& objectName, const DynamicColor& color, QWidget* parent)
{
    auto* label = new DesignLabel(QString(), DesignFont::system(11), color, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// An absent text hides the label, so the layout gives it no room. A text that is present but empty
// leaves the label visible.
void autoUpdateShow(DesignLabel* label, const std::optional<QString>& text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

// Takes the exception caught by a catch-all handler and passes it through APIError, so that errors
// of other types also end up as one line of text for the panel, the log and the report.
QString autoUpdateDescription(const std::exception_ptr& failure)
{
    return APIError::from(failure).errorDescription();
}

} // namespace

// The updates store may be null: the controls are still built, refresh() disables the switch and
// the hour, and "Run now" goes on working because it needs the API client alone.
MacCliAutoUpdateSection::MacCliAutoUpdateSection(CLIUpdatesStore* updates, Options options, QWidget* parent)
    : QWidget(parent)
    , m_updates(updates)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("cli-auto-update-section"));
    setAccessibleName(title());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QFont heading = DesignFont::system(12, QFont::DemiBold);
    auto* titleLabel = new DesignLabel(title(), heading, ConsolePalette::text, this);
    titleLabel->setObjectName(QStringLiteral("cli-auto-update-title"));
    titleLabel->setHeading(true);
    column->addWidget(titleLabel);

    m_switch = new AccentSwitch(CliAutoUpdate::title(), this);
    m_switch->setObjectName(QStringLiteral("cli-auto-update-switch"));
    m_switch->setAccessibleName(CliAutoUpdate::title());
    // The comparison with the store stops a write when the switch already agrees with it. The hour
    // is carried over because the setting is replaced as a whole: turning the switch on with hour
    // 3 stored sets (on, 3).
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        if (!m_updates || m_updates->autoUpdate().enabled == on) return;
        m_updates->setAutoUpdate(CliAutoUpdate::make(on, m_updates->autoUpdate().hour));
    });
    column->addWidget(m_switch, 0, Qt::AlignLeft);

    FilterablePickerRow<qint64>::Options hour;
    hour.title = QStringLiteral("Run at");
    // The picker's callbacks hold a guarded pointer to the store instead of the section. Once the
    // store is gone, the getter reports no selection and the setter does nothing.
    QPointer<CLIUpdatesStore> store = m_updates;
    hour.selection = {[store] { return store ? std::optional<qint64>(store->autoUpdate().hour) : std::nullopt; },
                      [store](const std::optional<qint64>& v) {
                          // The mirror of the switch handler: the stored on/off state is kept and
                          // the hour replaced. With (on, 3) stored, picking 5 sets (on, 5), and
                          // picking 3 again writes nothing.
                          if (store && v && store->autoUpdate().hour != *v)
                              store->setAutoUpdate(CliAutoUpdate::make(store->autoUpdate().enabled, *v));
                      }};
    for (qint64 h = 0; h < 24; ++h) {
        FilterableOption<qint64> option;
        option.id = h;
        option.title = CliAutoUpdate::hourLabel(h);
        option.searchID = QString::number(h);
        hour.options.append(option);
    }
    hour.placeholder = QStringLiteral("Choose\u2026");
    hour.prompt = QStringLiteral("Filter hours");
    hour.emptyMessage = QStringLiteral("No matches");
    hour.showsLabel = true;
    hour.style = m_options.embedded ? FilterablePickerRowStyle::bordered : FilterablePickerRowStyle::form;
    hour.presentation = FilterablePickerPresentation::automatic;
    hour.autoFocusOnDesktop = true;
    m_hour = new FilterablePickerRow<qint64>(hour, this);
    m_hour->setObjectName(QStringLiteral("cli-auto-update-hour"));
    m_hour->setAccessibleName(QStringLiteral("Run at"));
    m_hour->setMaximumWidth(360);
    column->addWidget(m_hour);
    DesignLabel* help = autoUpdateCaption(QStringLiteral("cli-auto-update-help"), SystemColors::secondary, this);
    help->setText(CliAutoUpdate::help());
    column->addWidget(help);

    // These lines have a box of their own so that refresh() can later insert the failure link at
    // its top without counting positions in the outer column.
    auto* statusBox = new QWidget(this);
    m_statusBox = new QVBoxLayout(statusBox);
    m_statusBox->setContentsMargins(0, 0, 0, 0);
    m_statusBox->setSpacing(4);
    m_nextRun = autoUpdateCaption(QStringLiteral("cli-auto-update-next-run"), SystemColors::secondary, statusBox);
    m_statusLine = autoUpdateCaption(QStringLiteral("cli-auto-update-status-error"), SystemColors::red, statusBox);
    m_statusBox->addWidget(m_nextRun);
    m_statusBox->addWidget(m_statusLine);
    column->addWidget(statusBox);

    auto* runRow = new QHBoxLayout;
    runRow->setSpacing(8);
    m_run = new ConsolePrimaryButton(QStringLiteral("Run now"), this);
    m_run->setObjectName(QStringLiteral("cli-auto-update-run-now"));
    m_run->setAccessibleName(QStringLiteral("Run now"));
    // The busy check avoids starting a task for nothing; runNow() repeats it because it is public
    // and can be called without the button. The guarded pointer covers a section that is gone
    // before the task body gets to use it.
    connect(m_run, &QAbstractButton::clicked, this, [this] {
        if (m_runBusy) return;
        QPointer<MacCliAutoUpdateSection> self(this);
        OwnedTask::start(this, QStringLiteral("automatic CLI update run"), [self](CancellationToken token) -> QCoro::Task<void> {
            if (!self) co_return;
            auto running = self->runNow(token);
            co_await std::move(running);
        });
    });
    runRow->addWidget(m_run);
    m_spinner = new ActivitySpinner(this, 12);
    m_spinner->setObjectName(QStringLiteral("cli-auto-update-busy"));
    runRow->addWidget(m_spinner);
    m_saving = autoUpdateCaption(QStringLiteral("cli-auto-update-saving"), SystemColors::secondary, this);
    m_saving->setWordWrap(false);
    runRow->addWidget(m_saving);
    runRow->addStretch(1);
    column->addLayout(runRow);
    m_saveError = autoUpdateCaption(QStringLiteral("cli-auto-update-save-error"), SystemColors::red, this);
    m_saveError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_note = autoUpdateCaption(QStringLiteral("cli-auto-update-note"), SystemColors::green, this);
    m_error = autoUpdateCaption(QStringLiteral("cli-auto-update-error"), SystemColors::red, this);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_saveError);
    column->addWidget(m_note);
    column->addWidget(m_error);

    if (m_updates) {
        // The owner's edits save when they differ from the saved value (the store decides).
        connect(m_updates, &CLIUpdatesStore::autoUpdateChanged, this, [this] {
            // Redraw first, so the controls already show the edit when the save is asked for. The
            // store pointer is checked again after the redraw.
            refresh();
            if (m_updates) m_updates->saveAutoUpdateIfChanged();
        });
        // Until the section has been shown once, a saved change causes no request; showEvent()
        // makes the first read and will then get the newer schedule anyway.
        connect(m_updates, &CLIUpdatesStore::savedAutoUpdateChanged, this, [this] {
            if (m_shownOnce) reloadStatus();
        });
        // The braced list needs its entries to have one type, so a signal added here must have the
        // same signature as these four.
        for (auto signal : {&CLIUpdatesStore::autoUpdateLoadedChanged, &CLIUpdatesStore::autoUpdateSavingChanged,
                            &CLIUpdatesStore::autoUpdateStatusChanged, &CLIUpdatesStore::autoUpdateErrorChanged})
            connect(m_updates, signal, this, &MacCliAutoUpdateSection::refresh);
    }
    // Connected in the constructor, ahead of any outside listener. Qt calls directly connected
    // slots in connection order, so the widgets are already up to date when such a listener runs.
    connect(this, &MacCliAutoUpdateSection::stateChanged, this, &MacCliAutoUpdateSection::refresh);
    refresh();
}

MacCliAutoUpdateSection::~MacCliAutoUpdateSection() = default;

// A widget gets a show event each time it becomes visible again, for example on a return to its
// page. The flag limits this path to one read, and also lets saved changes trigger reads from then
// on.
void MacCliAutoUpdateSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownOnce) return;
    m_shownOnce = true;
    reloadStatus();
}

// Cancelling the old token makes the earlier loadStatus() return without changing any member, so a
// late answer cannot overwrite the newer one. The token stays stored after its read has ended and
// is replaced by the next call.
void MacCliAutoUpdateSection::reloadStatus()
{
    // A newer saved setting replaces the read in flight.
    if (m_statusTask) m_statusTask->cancel();
    QPointer<MacCliAutoUpdateSection> self(this);
    m_statusTask = OwnedTask::start(this, QStringLiteral("automatic CLI update status"), [self](CancellationToken token) -> QCoro::Task<void> {
        if (!self) co_return;
        auto reading = self->loadStatus(token);
        co_await std::move(reading);
    });
}

QCoro::Task<void> MacCliAutoUpdateSection::loadStatus(CancellationToken token)
{
    QPointer<MacCliAutoUpdateSection> self(this);
    // A copy held by the coroutine, so the request doesn't depend on m_options if the section is
    // deleted during the wait.
    const APIClient client = m_options.client;
    std::optional<UpdateScheduleStatus> status;
    std::optional<QString> failure;
    try {
        auto get = client.get<UpdateScheduleStatus>(Endpoint::updateSchedule(), token);
        status = co_await std::move(get);
    } catch (...) {
        // A cancelled read ends silently: no error line, no log entry and no report.
        if (token.isCancelled()) co_return;
        failure = autoUpdateDescription(std::current_exception());
    }
    if (!self || token.isCancelled()) co_return;
    if (status) {
        self->m_status = std::move(status);
        self->m_statusError.reset();
        Q_EMIT self->stateChanged();
        co_return;
    }
    // m_status is left alone, so a schedule read earlier stays on screen; refresh() shows this
    // error just when there is no status.
    self->m_statusError = failure;
    Q_EMIT self->stateChanged();
    self->report(QStringLiteral("schedule"), *failure);
}

QCoro::Task<void> MacCliAutoUpdateSection::runNow(CancellationToken token)
{
    QPointer<MacCliAutoUpdateSection> self(this);
    if (m_runBusy) co_return;
    const APIClient client = m_options.client;
    // Set before the first wait, so a second call made while the request is out returns at the
    // check above. The old note and error are cleared in the same step, so the last run's result
    // doesn't stand beside the spinner.
    m_runBusy = true;
    m_runNote.reset();
    m_runError.reset();
    Q_EMIT stateChanged();
    std::optional<UpdateScheduleRunNowResponse> answer;
    std::optional<QString> failure;
    bool conflict = false;
    try {
        auto post = client.post<UpdateScheduleRunNowResponse>(Endpoint::updateScheduleRunNow(), QByteArray("{}"), token);
        answer = co_await std::move(post);
    } catch (const APIError& e) {
        // 409 is HTTP's Conflict status. It is taken as a run already in progress and gives a
        // note, with no log entry or report.
        if (e.kind() == APIError::Case::httpStatus && e.status() == 409) conflict = true;
        else failure = e.errorDescription();
    } catch (...) {
        failure = autoUpdateDescription(std::current_exception());
    }
    if (!self) co_return;
    token.throwIfCancelled();
    if (answer || conflict) {
        // The conflict test must come first: after a 409 there is no answer to dereference. An
        // answer without the reused field counts as a new run, so it reads "Update started".
        self->m_runNote = conflict || answer->reused.value_or(false) ? QStringLiteral("An update is already running")
                                                                     : QStringLiteral("Update started");
    } else {
        // With neither an answer nor a conflict, one of the handlers above has set the failure
        // text, so it can be dereferenced.
        self->m_runError = QStringLiteral("Run now failed: ") + *failure;
        self->report(QStringLiteral("run"), *failure);
    }
    Q_EMIT self->stateChanged();
    // Awaited here and not started through reloadStatus(), so the button stays busy until the
    // schedule has been read again. loadStatus() handles a failed request itself, so that failure
    // doesn't keep the busy flag from being cleared below.
    auto reading = self->loadStatus(token);
    co_await std::move(reading);
    if (!self) co_return;
    self->m_runBusy = false;
    Q_EMIT self->stateChanged();
}

// The area names the failed step in both the log line and the report kind: "run" gives
// "cli_auto_update_run_error". The log line is written first, so it appears even when no outbox
// was given.
void MacCliAutoUpdateSection::report(const QString& area, const QString& description)
{
    Log::failure(QStringLiteral("automatic CLI update ") + area + QStringLiteral(" failed: ") + description);
    ErrorOutbox* errors = m_options.errors;
    if (!errors) return;
    const QString kind = QStringLiteral("cli_auto_update_") + area + QStringLiteral("_error");
    // The report belongs to the outbox: it goes on when the section closes.
    OwnedTask::start(this, QStringLiteral("automatic CLI update report"), [errors, kind, description](CancellationToken) -> QCoro::Task<void> {
        auto reporting = errors->report(kind, AppLogBuild::current(), description);
        co_await std::move(reporting);
    });
}

// Can be called at any time and any number of times, since it derives everything from the current
// state. It must not emit stateChanged, which is connected to it.
void MacCliAutoUpdateSection::refresh()
{
    const bool loaded = m_updates && m_updates->autoUpdateLoaded();
    {
        // Blocks the switch's signals so that a redraw from the store cannot pass for a flip by
        // the owner.
        const QSignalBlocker block(m_switch);
        m_switch->setOn(m_updates && m_updates->autoUpdate().enabled);
    }
    // Until the store has loaded the setting, neither control takes input, so no edit is built on
    // a value that has not been read. The picker then fetches its selection again through the
    // getter given in the constructor.
    m_switch->setEnabled(loaded);
    m_hour->setEnabled(loaded);
    m_hour->refresh();

    if (m_status) {
        // The link is made with the first status and put above the next-run line. Later statuses
        // reuse it and are handed over when they differ, so an unchanged schedule doesn't disturb
        // it.
        if (!m_link) {
            m_link = new CLIUpdateFailureLink(*m_status, m_options.client, m_options.initialPresentation == QStringLiteral("failed-updates"),
                                              m_options.errors, m_nextRun->parentWidget());
            m_statusBox->insertWidget(0, m_link);
        } else if (!(m_link->status() == *m_status)) {
            m_link->setStatus(*m_status);
        }
        autoUpdateShow(m_nextRun, m_status->nextRunLine());
        autoUpdateShow(m_statusLine, std::nullopt);
    } else {
        autoUpdateShow(m_nextRun, std::nullopt);
        // Before the first read ends there is neither a status nor an error, and both lines stay
        // hidden.
        autoUpdateShow(m_statusLine, m_statusError ? std::optional<QString>(QStringLiteral("Schedule status unavailable: ") + *m_statusError)
                                                   : std::nullopt);
    }

    m_run->setText(m_runBusy ? QStringLiteral("Starting\u2026") : QStringLiteral("Run now"));
    m_run->setEnabled(!m_runBusy);
    m_spinner->setVisible(m_runBusy);
    const bool saving = m_updates && m_updates->autoUpdateSaving();
    // "Saving…" takes the place of the store's own status text while a save runs; that text, if
    // any, returns afterwards.
    autoUpdateShow(m_saving, saving ? std::optional<QString>(QStringLiteral("Saving\u2026"))
                                    : (m_updates ? m_updates->autoUpdateStatus() : std::nullopt));
    autoUpdateShow(m_saveError, m_updates ? m_updates->autoUpdateError() : std::nullopt);
    // At most one of these two lines shows, because runNow() clears both at its start and then
    // sets one.
    autoUpdateShow(m_note, m_runNote);
    autoUpdateShow(m_error, m_runError);
}

} // namespace tolvane
