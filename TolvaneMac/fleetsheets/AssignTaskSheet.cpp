/*
 * Builds the form that hands a task to an agent on a chosen machine and keeps it in step with an
 * AssignTaskFlow. The flow holds the state: the pickers and text fields write into it, the two
 * buttons call it, and refresh() reads it back into texts, visibility and enabled states. Redraws
 * come from edits, from the flow's changed signal and from LaunchWait, which is read separately
 * for the chosen machine. The constructor creates the widgets first, connects signals next and
 * calls refresh() last, because refresh() uses widgets from the whole form.
 */
#include "TolvaneMac/fleetsheets/AssignTaskSheet.h"

#include "TolvaneMac/fleetsheets/FleetSheetParts.h"

#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SymbolView.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/machines/MachineConnectionCopy.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/sessionlifecycle/LaunchWait.h"
#include "TolvaneMac/fleetsheets/AssignTaskFlow.h"
#include "TolvaneMac/fleetsheets/FleetSheetTexts.h"
#include "TolvaneMac/services/FleetServices.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

FilterablePickerRow<QString>* assignPicker(const QString& title, const QString& prompt, QList<FilterableOption<QString>> options,
                                           FilterableBinding<std::optional<QString>> selection, QWidget* parent)
{
    FilterablePickerRow<QString>::Options o;
    o.title = title;
    o.selection = std::move(selection);
    o.options = std::move(options);
    o.placeholder = QStringLiteral("Choose\u2026");
    o.prompt = prompt;
    o.emptyMessage = QStringLiteral("No matches");
    return new FilterablePickerRow<QString>(std::move(o), parent);
}

} // namespace

// The flow must exist while the sheet is built, since its prompt and folder fill the fields here.
// Afterwards it is held through a QPointer and may go first. The client comes as a factory, so
// refreshLaunchWait() obtains one at the moment it needs it.
AssignTaskSheet::AssignTaskSheet(AssignTaskFlow& flow, std::function<APIClient()> client, QWidget* parent)
    : QWidget(parent)
    , m_flow(&flow)
    , m_client(std::move(client))
{
    setObjectName(QStringLiteral("assign-task-sheet"));
    setFixedSize(640, 620);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* close = FleetSheetParts::closeButton(this);
    column->addLayout(FleetSheetParts::header(FleetSheetParts::title(QStringLiteral("Assign a task"), 1.25, this), close));

    // Captured by the picker bindings in place of a bare reference: once the flow is deleted the
    // pointer reads null, the getters return no selection and the setters do nothing.
    QPointer<AssignTaskFlow> ref(&flow);
    QList<FilterableOption<QString>> machines;
    for (const MachineID& id : MachineRegistrySnapshot::orderedIDs()) {
        FilterableOption<QString> option;
        option.id = id.rawValue;
        option.title = MachineConnectionCopy::pickerLabel(id.nameOnThisMac(), MachineRegistrySnapshot::isDisconnected(id));
        option.searchID = id.rawValue;
        machines.append(option);
    }
    QList<FilterableOption<QString>> clis;
    for (const FleetAPI::AgentCLI& cli : FleetAPI::agentCLIs()) {
        FilterableOption<QString> option;
        option.id = cli.key;
        option.title = cli.label;
        option.searchID = cli.key;
        clis.append(option);
    }
    auto* pickers = new QHBoxLayout();
    m_machine = assignPicker(QStringLiteral("Machine"), QStringLiteral("Filter machines"), machines,
                             {[ref]() -> std::optional<QString> { return ref ? std::optional<QString>(ref->machine) : std::nullopt; },
                              [this, ref](const std::optional<QString>& v) {
                                  // A cleared selection is ignored, so the flow keeps its last
                                  // machine.
                                  if (!ref || !v) return;
                                  ref->machine = *v;
                                  // Launch waits are read per machine, so a new choice needs its
                                  // own read. That read finishes later and can redraw through
                                  // waitingChanged; the refresh() after it shows the new machine's
                                  // state at once.
                                  refreshLaunchWait();
                                  refresh();
                              }},
                             this);
    m_machine->setObjectName(QStringLiteral("assign-machine"));
    m_machine->setAccessibleName(QStringLiteral("Machine"));
    m_cli = assignPicker(QStringLiteral("CLI"), QStringLiteral("Filter CLIs"), clis,
                         {[ref]() -> std::optional<QString> { return ref ? std::optional<QString>(ref->cli) : std::nullopt; },
                          [this, ref](const std::optional<QString>& v) {
                              if (!ref || !v) return;
                              ref->cli = *v;
                              refresh();
                          }},
                         this);
    m_cli->setObjectName(QStringLiteral("assign-cli"));
    m_cli->setAccessibleName(QStringLiteral("CLI"));
    pickers->addWidget(m_machine);
    pickers->addWidget(m_cli);
    column->addLayout(pickers);
    m_disconnected = FleetSheetParts::caption(QString(), this);
    m_disconnected->setObjectName(QStringLiteral("assign-disconnected"));
    column->addWidget(m_disconnected);

    m_prompt = new QPlainTextEdit(this);
    m_prompt->setObjectName(QStringLiteral("assign-prompt"));
    m_prompt->setAccessibleName(QStringLiteral("Task"));
    m_prompt->setFixedHeight(110);
    QFont mono = m_prompt->font();
    mono.setFamily(QStringLiteral("monospace"));
    m_prompt->setFont(mono);
    // Filled in before textChanged is connected below, so loading the stored prompt neither writes
    // back to the flow nor runs refresh() while later widgets are still missing.
    m_prompt->setPlainText(flow.prompt);
    // Parented to the viewport, so it lies over the text area and takes no room in the column.
    // refresh() hides it as soon as the editor holds text, even a single space.
    m_placeholder = new QLabel(QStringLiteral("What should it do? A live session opens so you can follow up."), m_prompt->viewport());
    m_placeholder->setObjectName(QStringLiteral("assign-prompt-placeholder"));
    // Without this the label would take clicks meant to place the cursor in the editor beneath it.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->move(6, 8);
    QPalette tertiary = m_placeholder->palette();
    tertiary.setColor(QPalette::WindowText, SystemColors::secondary.resolve(m_placeholder));
    m_placeholder->setPalette(tertiary);
    // No layout manages this label, so it has to be sized to its text by hand.
    m_placeholder->adjustSize();
    column->addWidget(m_prompt);
    m_cwd = new QLineEdit(this);
    m_cwd->setObjectName(QStringLiteral("assign-cwd"));
    m_cwd->setAccessibleName(QStringLiteral("Working directory"));
    m_cwd->setPlaceholderText(QStringLiteral("Working directory (optional)"));
    m_cwd->setText(flow.cwd);
    column->addWidget(m_cwd);

    auto* actions = new QHBoxLayout();
    m_progress = FleetSheetParts::caption(QString(), this);
    m_progress->setObjectName(QStringLiteral("assign-progress"));
    actions->addWidget(m_progress);
    actions->addStretch(1);
    m_waitNote = FleetSheetParts::caption(LaunchWait::text(), this);
    actions->addWidget(m_waitNote);
    m_headlessOnly = FleetSheetParts::caption(QString(), this);
    m_headlessOnly->setObjectName(QStringLiteral("assign-headless-only"));
    actions->addWidget(m_headlessOnly);
    m_live = new QPushButton(QStringLiteral("Start live session"), this);
    m_live->setObjectName(QStringLiteral("assign-start-live"));
    m_live->setAccessibleName(QStringLiteral("Start live session"));
    m_live->setDefault(true);
    actions->addWidget(m_live);
    m_headless = new QPushButton(QStringLiteral("Run headlessly"), this);
    m_headless->setObjectName(QStringLiteral("assign-run-headless"));
    m_headless->setAccessibleName(QStringLiteral("Run headlessly"));
    // Push buttons inside a QDialog are auto-default unless told otherwise, so with focus here
    // Enter would start a headless run. This leaves the default with the live button.
    m_headless->setAutoDefault(false);
    actions->addWidget(m_headless);
    column->addLayout(actions);
    m_error = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), SystemColors::red, QString(), this);
    m_error->setObjectName(QStringLiteral("assign-error"));
    m_error->setCaption(true);
    m_error->setSelectable(true);
    column->addWidget(m_error);

    m_result = new QWidget(this);
    m_result->setObjectName(QStringLiteral("assign-result"));
    auto* result = new QVBoxLayout(m_result);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(6);
    auto* metaRow = new QHBoxLayout();
    m_mark = new SymbolView(QStringLiteral("checkmark.circle.fill"), 11, SystemColors::green, m_result);
    m_mark->setObjectName(QStringLiteral("assign-result-mark"));
    metaRow->addWidget(m_mark);
    m_meta = FleetSheetParts::caption(QString(), m_result);
    m_meta->setObjectName(QStringLiteral("assign-result-meta"));
    metaRow->addWidget(m_meta, 1);
    result->addLayout(metaRow);
    auto* scroll = new QScrollArea(m_result);
    scroll->setObjectName(QStringLiteral("assign-result-scroll"));
    scroll->setAccessibleName(QStringLiteral("Result"));
    // The label follows the viewport's width, which word wrap needs; a long answer then grows
    // downwards and scrolls.
    scroll->setWidgetResizable(true);
    m_body = new QLabel(scroll);
    m_body->setObjectName(QStringLiteral("assign-result-body"));
    // An answer that contains HTML is shown literally instead of being rendered as rich text.
    m_body->setTextFormat(Qt::PlainText);
    m_body->setWordWrap(true);
    m_body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_body->setFont(mono);
    scroll->setWidget(m_body);
    result->addWidget(scroll, 1);
    column->addWidget(m_result, 1);
    column->addStretch(0);

    connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_flow) return;
        m_flow->prompt = m_prompt->toPlainText();
        refresh();
    });
    connect(m_cwd, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_flow) m_flow->cwd = text;
    });
    connect(m_live, &QPushButton::clicked, this, [this] {
        // The button's state dates from the last refresh(), so the flow is asked again at the
        // moment of the click.
        if (m_flow && m_flow->liveEnabled()) m_flow->startLive();
    });
    connect(m_headless, &QPushButton::clicked, this, [this] {
        if (m_flow && m_flow->headlessEnabled()) m_flow->runHeadlessly();
    });
    connect(&flow, &AssignTaskFlow::changed, this, &AssignTaskSheet::refresh);
    connect(&flow, &AssignTaskFlow::dismissed, this, [this] {
        // The sheet is a plain widget, so it accepts the dialog that holds it. In a window that is
        // not a QDialog, dismissal leaves it open.
        if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->accept();
    });
    connect(&LaunchWait::shared(), &LaunchWait::waitingChanged, this, &AssignTaskSheet::refresh);
    refreshLaunchWait();
    refresh();
}

// Starts an asynchronous read of the chosen machine's launch waits and returns at once; a change
// reaches the screen through waitingChanged. No read is started when the chosen machine is
// MachineID::server() or the flow is gone.
void AssignTaskSheet::refreshLaunchWait()
{
    if (!m_flow || m_flow->machine == MachineID::server().rawValue) return;
    const MachineID machine(m_flow->machine);
    const APIClient client = m_client();
    // The task carries copies of the machine and the client, so a later choice in the picker does
    // not alter a read already under way.
    OwnedTask::start(this, QStringLiteral("assign launch-wait refresh"), [machine, client](CancellationToken token) -> QCoro::Task<void> {
        auto refresh = LaunchWait::shared().refresh(machine, client, token);
        co_await std::move(refresh);
    });
}

// Copies the flow's present state into the widgets and sets nothing in the flow, so it can run as
// often as signals arrive. Captions are filled even while hidden, with visibility decided apart
// from the text. Without a flow it returns early and the last state stays on screen.
void AssignTaskSheet::refresh()
{
    AssignTaskFlow* flow = m_flow.data();
    if (!flow) return;
    const QString name = MachineID(flow->machine).nameOnThisMac();
    m_disconnected->setText(MachineConnectionCopy::refusedMessage(name));
    m_disconnected->setVisible(flow->isDisconnected());
    m_placeholder->setVisible(m_prompt->toPlainText().isEmpty());
    m_progress->setText(FleetSheetTexts::runningLine(name, flow->seconds()));
    m_progress->setVisible(flow->running());
    // Whether a live session is possible and whether it must wait are separate questions. With
    // both true, the button appears with the wait note and a tooltip. With live false, button and
    // note are hidden whatever waits says, and the headless-only caption appears instead.
    const bool live = flow->canStartLive();
    const bool waits = flow->launchWaits();
    m_waitNote->setVisible(live && waits);
    m_live->setVisible(live);
    m_live->setToolTip(waits ? LaunchWait::text() : QString());
    m_live->setEnabled(flow->liveEnabled());
    m_headlessOnly->setText(CLIKind::fromSettingsKey(flow->cli).displayName() + QStringLiteral(" runs headlessly only."));
    m_headlessOnly->setVisible(!live);
    m_headless->setEnabled(flow->headlessEnabled());
    m_error->setText(flow->error().value_or(QString()));
    m_error->setVisible(flow->error().has_value());
    m_result->setVisible(flow->result().has_value());
    if (const auto& r = flow->result()) {
        m_mark->setSymbol(r->ok ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"));
        m_mark->setColor(r->ok ? SystemColors::green : SystemColors::red);
        m_meta->setText(FleetSheetTexts::agentMeta(*r, flow->seconds()));
        m_body->setText(FleetSheetTexts::agentBody(*r));
    }
}

} // namespace tolvane
