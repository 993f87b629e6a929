/*
 * Builds the connection speed sheet in two steps: the constructor lays out the heading text and a
 * loading row, and the first show event makes the runner and replaces that row with the working
 * controls. From then on the state goes round in one direction: pickers and buttons act on the
 * runner, its changed signal calls render(), and render() copies the runner's state into the
 * widgets. The button handlers start tasks and leave the widgets alone, so progress shows up
 * through that signal. The result rows are rebuilt separately, when the summary differs from the
 * one last drawn. render() and renderResults() dereference the runner, so appear() has to come
 * first.
 */
#include "TolvaneMac/settings/MacConnectionSpeedView.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/ConnectionSpeedLabels.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

const QString kSpeedSeparator = QStringLiteral(" \u00B7 ");

QFont speedViewCaption(QFont::Weight weight = QFont::Normal)
{
    return DesignFont::system(11, weight);
}

// Plain text is forced because some of these texts come from data, such as span names; markup
// characters in them are shown as typed. Without a parent the label belongs to nobody until a
// layout that sits on a widget adopts it.
DesignLabel* speedViewLabel(const QString& text, const QFont& font, const DynamicColor& color, const QString& name,
                            QWidget* parent = nullptr)
{
    auto* label = new DesignLabel(text, font, color, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Both pickers come from here, so they differ in title, object name and binding alone. The binding
// is a getter and setter pair that goes straight to the runner, which keeps the chosen id there
// and not in this view. The options list is not set here; render() fills it.
FilterablePickerRow<QString>* speedViewPicker(const QString& title, const QString& name,
                                              FilterableBinding<std::optional<QString>> selection)
{
    FilterablePickerRow<QString>::Options options;
    options.title = title;
    options.selection = std::move(selection);
    options.prompt = QStringLiteral("Filter sessions");
    options.emptyMessage = QStringLiteral("No matches");
    options.showsLabel = true;
    options.style = FilterablePickerRowStyle::bordered;
    options.presentation = FilterablePickerPresentation::automatic;
    options.autoFocusOnDesktop = true;
    auto* picker = new FilterablePickerRow<QString>(std::move(options));
    picker->setObjectName(name);
    return picker;
}

} // namespace

// Keeps the order of the input and drops nothing: two sessions with the same title give two
// options, told apart by id. An empty list gives an empty list, and render() disables the pickers
// in that case.
QList<FilterableOption<QString>> MacConnectionSpeedView::sessionOptions(const QList<FleetSearchSession>& sessions)
{
    QList<FilterableOption<QString>> options;
    options.reserve(sessions.size());
    for (const FleetSearchSession& session : sessions) {
        FilterableOption<QString> option;
        option.id = session.id();
        option.title = session.displayTitle() + kSpeedSeparator + session.cli.displayName() + kSpeedSeparator
            + MachineDisplayStore::defaultName(session.machine.rawValue);
        option.searchID = session.id();
        options.append(option);
    }
    return options;
}

// Makes what can be shown without a runner. The services are kept in a member because the runner
// is built from them later, at the first show.
MacConnectionSpeedView::MacConnectionSpeedView(ConnectionSpeedRunner::Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("connection-speed-sheet"));
    setAccessibleName(QStringLiteral("Connection speed"));
    setMinimumSize(560, 460);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(14);
    auto* title = speedViewLabel(QStringLiteral("Connection speed"), DesignFont::system(17, QFont::DemiBold),
                                 SystemColors::primary, QStringLiteral("connection-speed-title"));
    title->setHeading(true);
    m_column->addWidget(title);
    auto* description = speedViewLabel(
        QStringLiteral("Records every session open and reconnect on this Mac. Run test measures 5 pings, a 1 MB download "
                       "and 3 real open cycles. Only the machine and CLI are recorded\u2014never a session id or title."),
        speedViewCaption(), SystemColors::secondary, QStringLiteral("connection-speed-description"));
    description->setWordWrap(true);
    m_column->addWidget(description);

    // Has no parent yet; adding it to m_column below makes it a child of the view. appear() hides
    // it and does not delete it.
    m_placeholder = new QWidget;
    m_placeholder->setObjectName(QStringLiteral("connection-speed-loading"));
    auto* waiting = new QHBoxLayout(m_placeholder);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->addWidget(new ActivitySpinner(m_placeholder, 14));
    waiting->addWidget(speedViewLabel(QStringLiteral("Loading sessions\u2026"), DesignFont::body(), SystemColors::secondary,
                                      QStringLiteral("connection-speed-loading-text")));
    waiting->addStretch(1);
    m_column->addWidget(m_placeholder);
    // Holds the text and loading row at the top. This stretch must stay the last item of m_column,
    // because appear() removes the last item on the assumption that it is the stretch.
    m_column->addStretch(1);
}

QSize MacConnectionSpeedView::sizeHint() const
{
    // Takes the larger value for width and height separately: a layout hint of 640 by 500 becomes
    // 640 by 680. The minimum size from the constructor still lets the user shrink the sheet below
    // this.
    return QWidget::sizeHint().expandedTo(QSize(600, 680));
}

// Nothing is released by hand: the runner and the widgets are children of the view, and QObject
// deletes children with their parent.
MacConnectionSpeedView::~MacConnectionSpeedView() = default;

void MacConnectionSpeedView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event again after being hidden, so the runner doubles as the mark that
    // the controls exist. Without this check a second show would add another body and start
    // another load.
    if (!m_runner) appear();
}

// Builds the controls, wires them, draws them once and then starts loading sessions. The order
// matters: render() touches nearly all of the widgets made here, so the changed signal is
// connected after they exist, and the runner is first asked for work after the signal is
// connected.
void MacConnectionSpeedView::appear()
{
    m_runner = new ConnectionSpeedRunner(m_services, this);
    // The lambdas below capture this local pointer, so they reach the runner without going through
    // the view's member.
    ConnectionSpeedRunner* runner = m_runner;

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("connection-speed-body"));
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(14);

    // The setter only writes the choice into the runner. The Run test button follows when the
    // runner emits changed and render() reads targetSession() again.
    m_target = speedViewPicker(QStringLiteral("Test session"), QStringLiteral("connection-speed-target"),
                               {[runner] { return runner->targetID(); },
                                [runner](const std::optional<QString>& id) { runner->setTargetID(id); }});
    body->addWidget(m_target);

    // Widgets added to this row have no new parent until the row itself is added to the body
    // layout, which then makes them children of m_body.
    auto* runRow = new QHBoxLayout;
    runRow->setSpacing(8);
    m_runSpinner = new ActivitySpinner(m_body, 12);
    m_runSpinner->setObjectName(QStringLiteral("connection-speed-running"));
    m_run = new QPushButton(QStringLiteral("Run test"));
    m_run->setObjectName(QStringLiteral("connection-speed-run"));
    // Inside a dialog Qt makes push buttons auto-default, so Return could press one. Turning it
    // off keeps Return in a picker's filter from starting a test.
    m_run->setAutoDefault(false);
    m_loadSpinner = new ActivitySpinner(m_body, 12);
    m_loadSpinner->setObjectName(QStringLiteral("connection-speed-loading-sessions"));
    runRow->addWidget(m_runSpinner);
    runRow->addWidget(m_run);
    runRow->addWidget(m_loadSpinner);
    runRow->addStretch(1);
    body->addLayout(runRow);

    // An empty container for now. renderResults() fills its column, and render() hides the whole
    // block while there are no spans.
    m_results = new QWidget;
    m_results->setObjectName(QStringLiteral("connection-speed-results"));
    m_resultsColumn = new QVBoxLayout(m_results);
    m_resultsColumn->setContentsMargins(0, 0, 0, 0);
    m_resultsColumn->setSpacing(5);
    body->addWidget(m_results);
    // Stands in the place of the results block; render() shows at most one of the two.
    m_empty = speedViewLabel(QStringLiteral("No test has run yet."), DesignFont::body(), SystemColors::secondary,
                             QStringLiteral("connection-speed-empty"));
    body->addWidget(m_empty);

    m_error = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), SystemColors::red);
    m_error->setObjectName(QStringLiteral("connection-speed-error"));
    m_error->setSelectable(true);
    body->addWidget(m_error);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setObjectName(QStringLiteral("connection-speed-divider"));
    body->addWidget(divider);

    // A second choice, independent of the test session: the traces can go to another session than
    // the one that was measured.
    m_sendTo = speedViewPicker(QStringLiteral("Send to session"), QStringLiteral("connection-speed-send-to"),
                               {[runner] { return runner->sendToID(); },
                                [runner](const std::optional<QString>& id) { runner->setSendToID(id); }});
    body->addWidget(m_sendTo);
    auto* sendRow = new QHBoxLayout;
    sendRow->setSpacing(8);
    m_sendSpinner = new ActivitySpinner(m_body, 12);
    m_sendSpinner->setObjectName(QStringLiteral("connection-speed-sending"));
    m_send = new QPushButton(QStringLiteral("Send to session"));
    m_send->setObjectName(QStringLiteral("connection-speed-send"));
    m_send->setAutoDefault(false);
    sendRow->addWidget(m_sendSpinner);
    sendRow->addWidget(m_send);
    sendRow->addStretch(1);
    body->addLayout(sendRow);
    m_note = new SymbolLabel(QStringLiteral("checkmark.circle.fill"), SystemColors::green);
    m_note->setObjectName(QStringLiteral("connection-speed-note"));
    body->addWidget(m_note);
    // Takes up spare height so the controls stay together at the top when the scroll area is
    // taller than they are.
    body->addStretch(1);

    m_placeholder->hide();
    // takeAt() hands the item to the caller, so it is deleted here. At this point the column holds
    // title, description, placeholder and stretch, so count() is 4 and index 3 is the stretch.
    // Left in place, it would remain as an extra item above the scroll area.
    delete m_column->takeAt(m_column->count() - 1); // the placeholder's stretch
    // The column scrolls when the window is smaller than all of it.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("connection-speed-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_body);
    // The stretch factor of 1 gives the scroll area the height left over by the title and
    // description. setWidget() above has already made it the owner of m_body.
    m_column->addWidget(scroll, 1);
    scroll->show();

    connect(m_run, &QPushButton::clicked, this, [this] { run(); });
    connect(m_send, &QPushButton::clicked, this, [this] { sendTraces(); });
    // Using the view as context object ends the connection with the view, so a late signal can't
    // reach a destroyed one.
    connect(m_runner, &ConnectionSpeedRunner::changed, this, [this] { render(); });
    runner->refreshSummary();
    // Drawn explicitly so the controls have their first texts and states even if refreshSummary()
    // emits no signal.
    render();
    // The runner is passed as the owner of the task. Loading is started last, so the sheet is
    // complete and shows the stored summary while the sessions are still on their way.
    OwnedTask::start(runner, QStringLiteral("connection speed sessions"), [runner](CancellationToken token) -> QCoro::Task<void> {
        auto loading = runner->loadSessions(token);
        co_await std::move(loading);
    });
}

// Checks the same conditions that enable the button, but against the runner's present state and
// not the last drawn one. With a test running or no target session the call does nothing; nothing
// is queued for later.
void MacConnectionSpeedView::run()
{
    ConnectionSpeedRunner* runner = m_runner;
    if (!runner || runner->isRunning() || !runner->targetSession()) return;
    OwnedTask::start(runner, QStringLiteral("connection speed test"), [runner](CancellationToken token) -> QCoro::Task<void> {
        // The task object is held in a local of the coroutine, which keeps it in the coroutine's
        // frame while it is awaited.
        auto running = runner->runTest(token);
        co_await std::move(running);
    });
}

// Works like run(), with its own busy flag and its own session. Sending is not blocked here by a
// running test, nor a test by sending.
void MacConnectionSpeedView::sendTraces()
{
    ConnectionSpeedRunner* runner = m_runner;
    if (!runner || runner->isSending() || !runner->sendToSession()) return;
    OwnedTask::start(runner, QStringLiteral("connection trace upload"), [runner](CancellationToken token) -> QCoro::Task<void> {
        auto sending = runner->send(token);
        co_await std::move(sending);
    });
}

// Sets the widgets from the runner's state in full on each call, so it can be called at any time
// after appear() and calling it twice in a row is harmless. It keeps no state of its own.
void MacConnectionSpeedView::render()
{
    const ConnectionSpeedRunner& r = *m_runner;
    // One list serves both pickers. It is rebuilt on each call, so changed titles and new sessions
    // appear with the next changed signal.
    const QList<FilterableOption<QString>> options = sessionOptions(r.sessions());
    m_target->setOptions(options);
    m_sendTo->setOptions(options);
    // A picker is locked while its own action is under way, so the target can't change in the
    // middle of a test. With no sessions there is nothing to choose.
    m_target->setEnabled(!r.isRunning() && !r.sessions().isEmpty());
    m_sendTo->setEnabled(!r.isSending() && !r.sessions().isEmpty());

    m_run->setText(r.isRunning() ? QStringLiteral("Running test\u2026") : QStringLiteral("Run test"));
    m_run->setAccessibleName(m_run->text());
    // Tests for the session and not just for a chosen id, so an id that yields no session leaves
    // the button disabled.
    m_run->setEnabled(!r.isRunning() && r.targetSession().has_value());
    m_runSpinner->setVisible(r.isRunning());
    m_loadSpinner->setVisible(r.isLoadingSessions());

    // Runs before the block's visibility is set, so a hidden block has its new rows by the time it
    // appears.
    renderResults();
    const bool hasSpans = r.summary() && !r.summary()->spans.isEmpty();
    m_results->setVisible(hasSpans);
    // During a first test there are no spans yet and both the results and this text are hidden;
    // the button text and spinner tell the state. If spans exist from before, they stay visible
    // during the test.
    m_empty->setVisible(!hasSpans && !r.isRunning());

    m_error->setVisible(r.error().has_value());
    m_error->setText(r.error().value_or(QString()));

    m_send->setText(r.isSending() ? QStringLiteral("Sending\u2026") : QStringLiteral("Send to session"));
    m_send->setAccessibleName(m_send->text());
    m_send->setEnabled(!r.isSending() && r.sendToSession().has_value());
    m_sendSpinner->setVisible(r.isSending());
    m_note->setVisible(r.sendNote().has_value());
    m_note->setText(r.sendNote().value_or(QString()));
}

// Draws the summary as a header line, one row per span and a closing line for the slowest step. It
// is separate from render() because its labels are created anew, while render() merely updates
// existing widgets.
void MacConnectionSpeedView::renderResults()
{
    const std::optional<ConnectionTraceSummary>& summary = m_runner->summary();
    // The changed signal also comes for things like busy flags, and an equal summary then keeps
    // its labels. Before the first summary both sides are empty, so it returns with the column
    // still empty, which is correct.
    if (summary == m_shownSummary) return;
    m_shownSummary = summary;
    // The column holds two kinds of item: nested row layouts and the widget of the slowest line.
    // Deletion is immediate and not deferred, so the old labels are gone before new ones with the
    // same object names are made.
    while (QLayoutItem* item = m_resultsColumn->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        if (QLayout* l = item->layout()) {
            // The labels of a row are children of m_results and not of the row layout, so deleting
            // the layout alone would leave them on screen.
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) delete w;
                delete inner;
            }
        }
        delete item;
    }
    // Comes after the clearing, so a summary that became empty removes the old rows.
    if (!summary || summary->spans.isEmpty()) return;

    auto* header = new QHBoxLayout;
    header->addWidget(speedViewLabel(ConnectionSpeedLabels::networkName(summary->networkType), speedViewCaption(QFont::DemiBold),
                                     SystemColors::primary, QStringLiteral("connection-speed-network"), m_results));
    header->addStretch(1);
    header->addWidget(speedViewLabel(QString::number(summary->traceCount) + QStringLiteral(" traces"), speedViewCaption(),
                                     SystemColors::secondary, QStringLiteral("connection-speed-trace-count"), m_results));
    m_resultsColumn->addLayout(header);

    for (const ConnectionSpanSummary& span : summary->spans) {
        // Compared by the raw span name, not the friendly text. If slowestSpan is empty, no row is
        // highlighted.
        const bool slowest = summary->slowestSpan && *summary->slowestSpan == span.name;
        auto* row = new QHBoxLayout;
        // The object name ends in the raw span name, so it does not depend on the wording shown to
        // the user. The figures label below follows the same rule.
        auto* name = speedViewLabel(ConnectionSpeedLabels::friendly(span.name), speedViewCaption(),
                                    slowest ? SystemColors::primary : SystemColors::secondary,
                                    QStringLiteral("connection-speed-span-") + span.name, m_results);
        row->addWidget(name);
        row->addStretch(1);
        row->addWidget(speedViewLabel(QStringLiteral("p50 ") + ConnectionSpeedLabels::ms(span.p50Ms) + QStringLiteral(" \u00B7 max ")
                                          + ConnectionSpeedLabels::ms(span.maxMs),
                                      DesignFont::monospaced(10), slowest ? SystemColors::orange : SystemColors::secondary,
                                      QStringLiteral("connection-speed-figures-") + span.name, m_results));
        m_resultsColumn->addLayout(row);
    }
    // This line is added directly as a widget, without a row layout, which is why the clearing
    // loop handles both cases.
    if (summary->slowestSpan)
        m_resultsColumn->addWidget(speedViewLabel(QStringLiteral("Slowest step: ") + ConnectionSpeedLabels::friendly(*summary->slowestSpan),
                                                  speedViewCaption(QFont::DemiBold), SystemColors::orange,
                                                  QStringLiteral("connection-speed-slowest"), m_results));
    // Children made while the block shows are shown now, not a turn later.
    for (QWidget* w : m_results->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->show();
}

} // namespace tolvane
