/*
 * Shows how the server judges its connection to each remote machine, as a list fetched over one
 * API path. A GET reads the saved results and a POST runs a new test; both go through load(),
 * which sets the loading state, starts an owned task and stores either a snapshot or an error.
 * render() then derives the visible parts from the loading flag, the error and the snapshot. The
 * constructor accepts a request function, so the same flow can run on another transport.
 */
#include "TolvaneMac/settings/MacRemoteConnectionDiagnosticsView.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/ConnectionDiagnosticsErrors.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/auth/FleetError.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

const QString kRemoteSeparator = QStringLiteral(" \u00B7 ");
// Shared by reading and testing; the HTTP method alone tells the server which one is meant.
const QString kRemotePath = QStringLiteral("/api/home/connection-diagnostics");

QFont remoteViewCaption()
{
    return DesignFont::system(11);
}

// Machine data such as paths and error texts ends up in these labels, so they are set to plain
// text and markup in them is not interpreted.
DesignLabel* remoteViewLabel(const QString& text, const QFont& font, const DynamicColor& color, const QString& name,
                             QWidget* parent = nullptr)
{
    auto* label = new DesignLabel(text, font, color, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Rethrows the stored exception so that it can be sorted by type. A FleetError supplies its own
// description; the catch-all passes other types on to the shared diagnostics texts. The pointer
// must not be null, because rethrowing a null one is undefined; load() calls this only after
// checking it.
QString remoteViewFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FleetError& e) {
        return e.errorDescription();
    } catch (...) {
        return ConnectionDiagnosticsErrors::text(std::current_exception());
    }
}

} // namespace

// A GET to /status that took 42 ms and succeeded gives "GET /status · 42ms · ok". A failed attempt
// ends in its error text instead, or in "failed" if it has none. An error text on a successful
// attempt is ignored.
QString MacRemoteConnectionDiagnosticsView::attemptLine(const RemoteConnectionDiagnostic::Attempt& attempt)
{
    const QString outcome = attempt.ok ? QStringLiteral("ok") : attempt.error.value_or(QStringLiteral("failed"));
    return attempt.method + QLatin1Char(' ') + attempt.path + kRemoteSeparator + QString::number(attempt.ms) + QStringLiteral("ms")
        + kRemoteSeparator + outcome;
}

// With 3 live and 5 resumable sessions the line reads "Session catalog: 3 live · 5 resumable"; a
// stale catalog adds " · stale". machineRow() colours the line by the same flag.
QString MacRemoteConnectionDiagnosticsView::catalogLine(const RemoteConnectionDiagnostic::Catalog& catalog)
{
    QString line = QStringLiteral("Session catalog: ") + QString::number(catalog.liveCount) + QStringLiteral(" live") + kRemoteSeparator
        + QString::number(catalog.resumableCount) + QStringLiteral(" resumable");
    if (catalog.stale) line += kRemoteSeparator + QStringLiteral("stale");
    return line;
}

MacRemoteConnectionDiagnosticsView::MacRemoteConnectionDiagnosticsView(Request request, QWidget* parent)
    : QWidget(parent)
    , m_request(std::move(request))
{
    // An empty function selects the app's own API client. The parameters are taken by value
    // because a coroutine can outlast the caller's arguments.
    if (!m_request)
        m_request = [](QString path, QByteArray method, double timeoutSeconds) -> QCoro::Task<QByteArray> {
            auto sending = FleetAPI::request(std::move(path), std::move(method), std::nullopt, timeoutSeconds);
            QByteArray body = co_await std::move(sending);
            co_return body;
        };
    setObjectName(QStringLiteral("remote-diagnostics-sheet"));
    setAccessibleName(QStringLiteral("Remote connection diagnostics"));
    setMinimumSize(560, 420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto* title = remoteViewLabel(QStringLiteral("Remote connection diagnostics"), DesignFont::system(17, QFont::DemiBold),
                                  SystemColors::primary, QStringLiteral("remote-diagnostics-title"));
    title->setHeading(true);
    column->addWidget(title);
    auto* description = remoteViewLabel(QStringLiteral("Tests the Tolvane listener on each remote machine, not only whether it "
                                                       "appears online. Credentials and terminal text are never included."),
                                        remoteViewCaption(), SystemColors::secondary, QStringLiteral("remote-diagnostics-description"));
    description->setWordWrap(true);
    column->addWidget(description);

    // This row, the error line, the list and the empty text all sit in the column permanently;
    // render() switches them on and off, so none is created or removed later.
    m_progress = new QWidget;
    m_progress->setObjectName(QStringLiteral("remote-diagnostics-progress"));
    auto* progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(new ActivitySpinner(m_progress, 14));
    progress->addWidget(remoteViewLabel(QStringLiteral("Testing remote connections\u2026"), DesignFont::body(), SystemColors::secondary,
                                        QStringLiteral("remote-diagnostics-progress-text")));
    progress->addStretch(1);
    column->addWidget(m_progress);

    m_errorLine = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), SystemColors::red);
    m_errorLine->setObjectName(QStringLiteral("remote-diagnostics-error"));
    m_errorLine->setSelectable(true);
    column->addWidget(m_errorLine);

    auto* scroll = new QScrollArea;
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("remote-diagnostics-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("remote-diagnostics-list"));
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(6);
    // This stretch remains the last item for the life of the view. Rows are inserted before it and
    // the clearing in render() stops when one item is left, so another permanent item here would
    // break both.
    m_listColumn->addStretch(1);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);

    m_empty = remoteViewLabel(QStringLiteral("No remote connection details have been recorded yet."), DesignFont::body(),
                              SystemColors::secondary, QStringLiteral("remote-diagnostics-empty"));
    column->addWidget(m_empty);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_refresh = new QPushButton(QStringLiteral("Refresh saved evidence"));
    m_refresh->setObjectName(QStringLiteral("remote-diagnostics-refresh"));
    m_refresh->setAccessibleName(m_refresh->text());
    // Keeps Return from pressing a button when the view is inside a dialog, which matters most for
    // the button that starts a real test.
    m_refresh->setAutoDefault(false);
    m_probe = new QPushButton(QStringLiteral("Test remote connections now"));
    m_probe->setObjectName(QStringLiteral("remote-diagnostics-probe"));
    m_probe->setAccessibleName(m_probe->text());
    m_probe->setAutoDefault(false);
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_probe);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(m_refresh, &QPushButton::clicked, this, [this] { load(false); });
    connect(m_probe, &QPushButton::clicked, this, [this] { load(true); });
    // Must come after the widgets are in the layout: it makes the empty text visible, and showing
    // a widget without a parent would open it as a window of its own.
    render();
}

MacRemoteConnectionDiagnosticsView::~MacRemoteConnectionDiagnosticsView() = default;

void MacRemoteConnectionDiagnosticsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later show events keep the snapshot that is there. The automatic first load reads saved
    // results, so opening the sheet does not start a test on the machines.
    if (m_appeared) return;
    m_appeared = true;
    load(false);
}

// Allows one request at a time: a call during loading is dropped, not queued. The old error is
// cleared at once, but the old snapshot stays, so its rows remain readable until the answer
// arrives.
void MacRemoteConnectionDiagnosticsView::load(bool probe)
{
    if (m_loading) return;
    m_loading = true;
    m_error.reset();
    render();
    MacRemoteConnectionDiagnosticsView* view = this;
    // The task gets its own copy of the function, so it does not reach into the view to make the
    // request.
    const Request request = m_request;
    // The view owns the task, so the raw view pointer captured below is tied to the task's
    // cancellation checks.
    OwnedTask::start(this, probe ? QStringLiteral("remote diagnostics probe") : QStringLiteral("remote diagnostics read"),
                     [view, request, probe](CancellationToken token) -> QCoro::Task<void> {
                         // The result is collected in these two locals first. The view is changed
                         // in one place further down, after the last cancellation check.
                         std::exception_ptr failure;
                         std::optional<RemoteConnectionDiagnosticsResponse> answer;
                         try {
                             // Testing and reading have separate time limits, chosen by the same
                             // flag as the method.
                             auto sending = request(kRemotePath, probe ? QByteArray("POST") : QByteArray("GET"),
                                                    probe ? probeTimeoutSeconds : readTimeoutSeconds);
                             const QByteArray body = co_await std::move(sending);
                             token.throwIfCancelled();
                             // Parsing is inside the try block, so an unreadable answer is
                             // reported like a failed request.
                             answer = RemoteConnectionDiagnosticsResponse::fromJson(json::parse(body), QString());
                         } catch (const CancelledError&) {
                             // Cancellation is passed on, because it ends the task and is no
                             // failure to show to the user.
                             throw;
                         } catch (...) {
                             failure = std::current_exception();
                         }
                         // Checked again since a cancelled request may also end in some other
                         // exception, which the catch-all has stored. Nothing may be written
                         // through the view pointer once the task is cancelled.
                         token.throwIfCancelled();
                         // A failure leaves the previous snapshot in place, so the error line
                         // appears above the older rows. A success replaces the snapshot as a
                         // whole.
                         if (failure) view->m_error = remoteViewFailureText(failure);
                         else view->m_snapshot = std::move(answer);
                         // Cleared before render(), which would otherwise keep the spinner visible
                         // and the buttons disabled.
                         view->m_loading = false;
                         view->render();
                     });
}

// Builds one row and returns it without a parent; render() puts it into the list, which then owns
// it. The labels inside are children of the row and go with it.
QWidget* MacRemoteConnectionDiagnosticsView::machineRow(const RemoteConnectionDiagnostic& machine) const
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("remote-diagnostics-machine-") + machine.machine.rawValue);
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 3, 0, 3);
    lines->setSpacing(5);
    // Only this exact state counts as good. An empty or unfamiliar state gets the red symbol as
    // well.
    const bool reachable = machine.listener.state == QLatin1String("reachable");
    auto* label = new SymbolLabel(reachable ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.octagon.fill"),
                                  reachable ? SystemColors::green : SystemColors::red, machine.label, row);
    label->setObjectName(QStringLiteral("remote-diagnostics-label"));
    lines->addWidget(label);
    // Without an attempt a sentence takes its place under the same object name, so a row has one
    // attempt line in either case.
    if (machine.listener.lastAttempt) {
        auto* attempt = remoteViewLabel(attemptLine(*machine.listener.lastAttempt), remoteViewCaption(), SystemColors::primary,
                                        QStringLiteral("remote-diagnostics-attempt"), row);
        attempt->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(attempt);
    } else {
        lines->addWidget(remoteViewLabel(QStringLiteral("No listener test has completed since the server started."), remoteViewCaption(),
                                         SystemColors::secondary, QStringLiteral("remote-diagnostics-attempt"), row));
    }
    // The catalog is optional and its line is simply left out when there is none.
    if (machine.catalog)
        lines->addWidget(remoteViewLabel(catalogLine(*machine.catalog), remoteViewCaption(),
                                         machine.catalog->stale ? SystemColors::orange : SystemColors::secondary,
                                         QStringLiteral("remote-diagnostics-catalog"), row));
    return row;
}

// The possible views follow from three members. Before loading, the empty text shows; during a
// first load, the progress row; with a snapshot, the list, which stays visible during later loads
// next to the progress row.
void MacRemoteConnectionDiagnosticsView::render()
{
    m_progress->setVisible(m_loading);
    m_errorLine->setVisible(m_error.has_value());
    m_errorLine->setText(m_error.value_or(QString()));
    m_refresh->setEnabled(!m_loading);
    m_probe->setEnabled(!m_loading);
    m_empty->setVisible(!m_snapshot && !m_loading);
    m_scroll->setVisible(m_snapshot.has_value());

    // The rows are rebuilt from the snapshot (a fleet has a handful of machines).
    while (m_listColumn->count() > 1) {
        // takeAt() gives up the item but not its widget, so both are deleted. Index 0 is taken
        // each time because the rest move up.
        QLayoutItem* item = m_listColumn->takeAt(0);
        delete item->widget();
        delete item;
    }
    // Stands after the clearing, so without a snapshot no rows remain.
    if (!m_snapshot) return;
    int at = 0;
    for (const RemoteConnectionDiagnostic& machine : m_snapshot->machines) {
        QWidget* row = machineRow(machine);
        // The counter keeps the server's order and stays ahead of the stretch: two machines go to
        // positions 0 and 1, and the stretch moves to 2.
        m_listColumn->insertWidget(at++, row);
        // A child added to a visible parent is not shown in the same step, so the row is shown
        // explicitly.
        row->show();
    }
}

} // namespace tolvane
