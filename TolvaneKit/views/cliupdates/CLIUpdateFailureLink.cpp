/*
 * Shows the last run of a schedule as one line of text or, when that run has failures that can be
 * looked up, as a button that fetches them and opens a sheet. rebuild() draws the whole widget
 * from m_status, m_loading and m_error, so code that changes these calls it afterwards. A click,
 * or startAutomatic() when automatic opening is on, leads to loadFailures(), which starts the
 * request and gets the result through a callback. Requests hold the widget by guarded pointer, as
 * it may be gone when the answer comes.
 */
#include "TolvaneKit/views/cliupdates/CLIUpdateFailureLink.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/ConsoleSecondaryButton.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/models/cli/CLIUpdateOperationResponse.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/views/clisignin/CLISignInText.h"
#include "TolvaneKit/views/cliupdates/CLIUpdateCapsules.h"
#include "TolvaneKit/views/cliupdates/CLIUpdateFailuresSheet.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

CLIUpdateFailureLink::CLIUpdateFailureLink(UpdateScheduleStatus status, APIClient client, bool autoOpenFailures, ErrorOutbox* errors,
                                           QWidget* parent)
    : QWidget(parent), m_status(std::move(status)), m_client(std::move(client)), m_autoOpenFailures(autoOpenFailures), m_errors(errors)
{
    setObjectName(QStringLiteral("cli-auto-update-failure-link"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    rebuild();
}

// The sheet's parent is the window, not this widget, so it would stay open after the link is gone
// unless it is deleted here.
CLIUpdateFailureLink::~CLIUpdateFailureLink()
{
    if (m_automatic) m_automatic->cancel();
    if (m_sheet) m_sheet->deleteLater();
}

// Needs a last run, at least one failure and an operation id. The id is what the request uses, so
// a run with 3 failures but no id stays plain text.
bool CLIUpdateFailureLink::isLink() const
{
    const auto& run = m_status.lastRun;
    return run && run->failedCount() > 0 && run->operationId;
}

void CLIUpdateFailureLink::setStatus(UpdateScheduleStatus status)
{
    // The old id must be read before the status is overwritten, or there would be nothing to
    // compare with.
    const std::optional<QString> before = m_status.lastRun ? m_status.lastRun->operationId : std::nullopt;
    m_status = std::move(status);
    rebuild();
    const std::optional<QString> after = m_status.lastRun ? m_status.lastRun->operationId : std::nullopt;
    // A refresh of the same run does not start the automatic load again; only a change of id does.
    // While the widget is hidden nothing starts, and showEvent() takes care of it later.
    if (before != after && isVisible()) startAutomatic();
}

// Clears the layout and builds it again from the current state. Since widgets are replaced each
// time, pointers to the button, spinner or labels must not be kept across a call.
void CLIUpdateFailureLink::rebuild()
{
    while (QLayoutItem* item = layout()->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // A click on the button leads here through loadFailures(), so the old button may still
            // be in use and is deleted later. Hiding it avoids showing it next to its replacement.
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting that does not delete the widget it
        // refers to.
        delete item;
    }
    m_link = nullptr;
    m_spinner = nullptr;
    m_line = nullptr;
    m_errorLabel = nullptr;
    const QString text = m_status.lastRunLine();
    if (!isLink()) {
        m_line = clisignin::textLine(text, QStringLiteral("cli-auto-update-last-run-line"), ConsolePalette::muted, 0.85, QFont::Normal, this);
        layout()->addWidget(m_line);
        return;
    }
    m_link = new ConsoleSecondaryButton(text, 2, this);
    m_link->setObjectName(QStringLiteral("cli-auto-update-last-run"));
    m_link->setAccessibleName(text);
    m_link->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Disabled during a load, so a second click cannot start another request.
    m_link->setEnabled(!m_loading);
    QFont f = m_link->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    m_link->setFont(f);
    connect(m_link, &QAbstractButton::clicked, this, [this] {
        QPointer<CLIUpdateFailureLink> self(this);
        OwnedTask::start(this, QStringLiteral("cli update failure list"), [self](CancellationToken token) -> QCoro::Task<void> {
            if (!self) co_return;
            auto loading = self->loadFailures(token);
            co_await std::move(loading);
        });
    });
    layout()->addWidget(m_link);
    if (m_loading) {
        m_spinner = new ActivitySpinner(this, 12);
        m_spinner->setObjectName(QStringLiteral("cli-auto-update-last-run-loading"));
        layout()->addWidget(m_spinner);
    }
    if (m_error) layout()->addWidget(m_errorLabel = cliupdates::dangerCaption(*m_error, QStringLiteral("cli-auto-update-last-run-error"), this));
}

namespace {

// A free coroutine that takes its arguments by value, so nothing it needs after a pause depends on
// the widget still existing. It reaches the widget only through the guarded pointer, checked
// before each apply.
QCoro::Task<void> cliUpdateFailureLoad(QPointer<CLIUpdateFailureLink> self, APIClient client, QString operationId, ErrorOutbox* errors,
                                       CancellationToken token,
                                       std::function<void(CLIUpdateFailureLink&, std::optional<CLIUpdateOperation>, std::optional<QString>)> apply)
{
    std::optional<CLIUpdateOperation> operation;
    std::optional<QString> failure;
    try {
        auto get = client.get<CLIUpdateOperationResponse>(Endpoint::homeUpdateStatus(operationId), token);
        const CLIUpdateOperationResponse answer = co_await std::move(get);
        operation = answer.operation;
    } catch (...) {
        // Only the text is kept here, because co_await is not allowed inside a catch block and the
        // report below has to be awaited.
        failure = APIError::from(std::current_exception()).errorDescription();
    }
    if (failure) {
        // The user sees the message before the report is sent, however long the report takes.
        if (self) apply(*self, std::nullopt, failure);
        Log::failure(QStringLiteral("automatic CLI update failure list failed: ") + *failure);
        if (errors) {
            auto reporting = errors->report(QStringLiteral("cli_auto_update_failure_list_error"), AppLogBuild::current(), *failure);
            co_await std::move(reporting);
        }
    }
    // Reached on failure as well. Then operation is empty, so this second call opens no sheet and
    // just ends the loading state, with the error still shown.
    if (self) apply(*self, operation, std::nullopt);
}

} // namespace

// An ordinary function that returns a coroutine: the loading state and the cleared error are on
// screen before the request is handed over. Without an operation id it returns an empty task, so
// callers can await the result either way.
QCoro::Task<void> CLIUpdateFailureLink::loadFailures(CancellationToken token)
{
    if (!m_status.lastRun || !m_status.lastRun->operationId) return []() -> QCoro::Task<void> { co_return; }();
    m_loading = true;
    m_error.reset();
    rebuild();
    return cliUpdateFailureLoad(QPointer<CLIUpdateFailureLink>(this), m_client, *m_status.lastRun->operationId, m_errors, std::move(token),
                                [](CLIUpdateFailureLink& link, std::optional<CLIUpdateOperation> operation, std::optional<QString> failure) {
                                    // Returns with m_loading still true, so the button stays
                                    // disabled and the spinner remains beside the error until the
                                    // second call.
                                    if (failure) {
                                        link.m_error = failure; // shown at once; loading ends after the report
                                        link.rebuild();
                                        return;
                                    }
                                    if (operation) {
                                        link.m_operation = operation;
                                        link.openSheet();
                                    }
                                    link.m_loading = false;
                                    link.rebuild();
                                });
}

// Shows the fetched operation in a new sheet, replacing one that is still open. Does nothing when
// no operation is held.
void CLIUpdateFailureLink::openSheet()
{
    if (!m_operation) return;
    if (m_sheet) m_sheet->deleteLater();
    QWidget* frame = CLIUpdateFailuresSheet::makeFrame(*m_operation);
    m_sheet = new SheetWindow(frame, window());
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<CLIUpdateFailureLink> self(this);
    // The button is found by its object name; if the frame has none by that name, no connection is
    // made.
    if (auto* done = frame->findChild<QPushButton*>(QStringLiteral("sheet-done"))) connect(done, &QPushButton::clicked, m_sheet, &QDialog::accept);
    // The operation is kept only while its sheet is open, so the next opening needs a new load.
    connect(m_sheet, &QDialog::finished, this, [self] {
        if (self) self->m_operation.reset();
    });
    m_sheet->present();
}

void CLIUpdateFailureLink::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startAutomatic();
}

void CLIUpdateFailureLink::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_automatic) m_automatic->cancel();
    // Dropping the cancelled token leaves nothing to cancel twice; showing the widget again starts
    // anew.
    m_automatic.reset();
}

// Cancels the previous automatic load before checking the conditions, so an old request is stopped
// even if no new one follows. A load begun by a click is not held in m_automatic and is not
// affected.
void CLIUpdateFailureLink::startAutomatic()
{
    if (m_automatic) m_automatic->cancel();
    m_automatic.reset();
    if (!m_autoOpenFailures || !m_status.lastRun || !m_status.lastRun->operationId) return;
    QPointer<CLIUpdateFailureLink> self(this);
    m_automatic = OwnedTask::start(this, QStringLiteral("cli update failure list"), [self](CancellationToken token) -> QCoro::Task<void> {
        if (!self) co_return;
        auto loading = self->loadFailures(token);
        co_await std::move(loading);
    });
}

} // namespace tolvane
