/*
 * Builds the new-session form once in the constructor and from then on keeps it in step with a
 * NewSessionFlow, which holds the choices and performs the start. Edits in the widgets are written
 * to the flow, the flow announces changes, and refresh() redraws the form from the flow's state.
 * Pressing start either runs the flow's own start or, for OpenCode on the server, opens a second
 * sheet whose result is handed back to the flow. In both cases the flow's dismissed signal is what
 * closes this sheet, so a failed start leaves it open.
 */
#include "TolvaneMac/fleetsheets/MacNewSessionSheet.h"

#include "TolvaneMac/fleetsheets/FleetSheetParts.h"

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/machines/MachineConnectionCopy.h"
#include "TolvaneKit/views/sessionmodels/ModelCatalogControl.h"
#include "TolvaneKit/views/sessionmodels/NewSessionEffortRow.h"
#include "TolvaneKit/views/sessionmodels/OpenCodeCreateSheet.h"
#include "TolvaneMac/fleetsheets/MacNewSessionChoiceGrid.h"
#include "TolvaneMac/fleetsheets/NewSessionChoices.h"
#include "TolvaneMac/fleetsheets/NewSessionFlow.h"
#include "TolvaneMac/services/FleetServices.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The weight is changed on a copy of the label's current font, so family and size stay as the
// platform gives them.
QLabel* newSessionHeading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

QFrame* newSessionDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Widgets come first, then the connections, then flow.begin(). The order matters because begin()
// emits changed before it returns, and that runs refresh(), which dereferences nearly every member
// widget. A new widget that refresh() touches has to be created above that call. The flow is held
// through a QPointer, so the handlers below test it before use.
MacNewSessionSheet::MacNewSessionSheet(NewSessionFlow& flow, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_flow(&flow)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("new-session-sheet"));
    setFixedWidth(sheetWidth);
    setMinimumHeight(540);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    auto* title = FleetSheetParts::title(QStringLiteral("New session"), 1.4, this);
    header->addWidget(title);
    header->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("\u2715"), this);
    close->setObjectName(QStringLiteral("sheet-done"));
    close->setAccessibleName(QStringLiteral("Close new session"));
    close->setToolTip(QStringLiteral("Close"));
    close->setFlat(true);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(newSessionDivider(this));

    m_error = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), SystemColors::red, QString(), this);
    m_error->setObjectName(QStringLiteral("mac-new-session-error"));
    m_error->setCaption(true);
    m_error->setSelectable(true);
    column->addWidget(m_error);
    m_status = FleetSheetParts::caption(QString(), this);
    m_status->setObjectName(QStringLiteral("mac-new-session-status"));
    column->addWidget(m_status);

    auto* main = new QHBoxLayout();
    main->setSpacing(18);
    // The grid scrolls when the fleet has more tiles than the sheet is tall.
    auto* gridScroll = new QScrollArea(this);
    gridScroll->setObjectName(QStringLiteral("mac-new-session-grid-scroll"));
    gridScroll->setAccessibleName(QStringLiteral("Machines and CLIs"));
    gridScroll->setFrameShape(QFrame::NoFrame);
    gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridScroll->setWidgetResizable(true);
    // Fixing the grid's width leaves the rest of the row to the options column: 820 minus two 20
    // margins is 780, less 385 for the grid and 18 for spacing gives 377 for the options.
    gridScroll->setFixedWidth(gridWidth);
    m_grid = new MacNewSessionChoiceGrid(gridScroll);
    gridScroll->setWidget(m_grid);
    main->addWidget(gridScroll);
    auto* options = new QVBoxLayout();
    options->setSpacing(12);
    options->addWidget(newSessionHeading(QStringLiteral("Model"), this));
    m_model = new ModelCatalogControl(flow.client(), this);
    m_model->setObjectName(QStringLiteral("mac-new-session-model"));
    options->addWidget(m_model);
    m_effort = new NewSessionEffortRow(flow.client(), false, this);
    m_effort->setObjectName(QStringLiteral("mac-new-session-effort"));
    options->addWidget(m_effort);
    options->addWidget(newSessionHeading(QStringLiteral("Folder"), this));
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("mac-new-session-folder"));
    m_folder->setAccessibleName(QStringLiteral("Folder"));
    m_folder->setPlaceholderText(QStringLiteral("Use this machine\u2019s default folder"));
    // The flow keeps the typed folder, so a sheet built again on the same flow starts with the
    // earlier text. This is set before textChanged is connected and so causes no write back.
    m_folder->setText(flow.workingDir);
    options->addWidget(m_folder);
    m_folderNote = FleetSheetParts::caption(QString(), this);
    options->addWidget(m_folderNote);

    m_advanced = new QToolButton(this);
    m_advanced->setObjectName(QStringLiteral("mac-new-session-advanced"));
    m_advanced->setText(QStringLiteral("Advanced options"));
    m_advanced->setAccessibleName(QStringLiteral("Advanced options"));
    m_advanced->setCheckable(true);
    m_advanced->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_advanced->setArrowType(Qt::RightArrow);
    options->addWidget(m_advanced);
    m_advancedBox = new QWidget(this);
    auto* advanced = new QVBoxLayout(m_advancedBox);
    advanced->setContentsMargins(0, 6, 0, 0);
    advanced->setSpacing(8);
    m_pin = new QCheckBox(QStringLiteral("Pin this session"), m_advancedBox);
    m_pin->setObjectName(QStringLiteral("mac-new-session-pin"));
    m_pin->setAccessibleName(QStringLiteral("Pin this session"));
    advanced->addWidget(m_pin);
    FilterablePickerRow<SessionType>::Options typeOptions;
    typeOptions.title = QStringLiteral("Session type");
    // The picker's callbacks hold a guarded pointer rather than the reference, so they turn into
    // no-ops once the flow is destroyed.
    QPointer<NewSessionFlow> flowRef(&flow);
    typeOptions.selection = {[flowRef]() -> std::optional<SessionType> {
                                 return flowRef ? std::optional<SessionType>(flowRef->typeAtStart) : std::nullopt;
                             },
                             [flowRef](const std::optional<SessionType>& v) {
                                 // A cleared selection arrives as an empty optional and is
                                 // ignored, which leaves the previous session type in force.
                                 if (flowRef && v) flowRef->typeAtStart = *v;
                             }};
    for (const auto& [type, name] : QList<std::pair<SessionType, QString>>{
             {SessionType::main, QStringLiteral("Main")}, {SessionType::worker, QStringLiteral("Worker")},
             {SessionType::automation, QStringLiteral("Automation")}}) {
        FilterableOption<SessionType> option;
        option.id = type;
        option.title = name;
        typeOptions.options.append(option);
    }
    typeOptions.placeholder = QStringLiteral("Choose\u2026");
    typeOptions.prompt = QStringLiteral("Filter session types");
    typeOptions.emptyMessage = QStringLiteral("No matches");
    auto* type = new FilterablePickerRow<SessionType>(std::move(typeOptions), m_advancedBox);
    type->setObjectName(QStringLiteral("mac-new-session-type"));
    type->setAccessibleName(QStringLiteral("Session type"));
    m_type = type;
    advanced->addWidget(m_type);
    auto* saved = FleetSheetParts::caption(QStringLiteral("Saved startup arguments still apply. Change them in Settings \u2192 CLIs."), m_advancedBox);
    advanced->addWidget(saved);
    // Hidden to match the unchecked toggle. The toggled handler below changes the arrow and the
    // box together, so the two starting states have to agree as well.
    m_advancedBox->hide();
    options->addWidget(m_advancedBox);
    options->addStretch(1);
    main->addLayout(options, 1);
    column->addLayout(main, 1);
    column->addWidget(newSessionDivider(this));

    auto* footer = new QHBoxLayout();
    footer->addWidget(FleetSheetParts::caption(QStringLiteral("These choices are remembered for next time."), this));
    footer->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("mac-new-session-cancel"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    footer->addWidget(cancel);
    m_start = new QPushButton(this);
    m_start->setObjectName(QStringLiteral("mac-new-session-start"));
    // Return triggers the default button, and pressStart() checks the flow again before it acts.
    m_start->setDefault(true);
    m_start->setAutoDefault(true);
    footer->addWidget(m_start);
    column->addLayout(footer);

    connect(cancel, &QPushButton::clicked, this, &MacNewSessionSheet::closeSheet);
    connect(m_start, &QPushButton::clicked, this, &MacNewSessionSheet::pressStart);
    connect(m_advanced, &QToolButton::toggled, this, [this](bool open) {
        m_advanced->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_advancedBox->setVisible(open);
    });
    connect(m_pin, &QCheckBox::toggled, this, [this](bool on) {
        if (m_flow) m_flow->pinAtStart = on;
    });
    // No refresh follows a folder edit, because nothing else on the sheet depends on the text. The
    // flow trims it when a trigger start reads it.
    connect(m_folder, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_flow) m_flow->workingDir = text;
    });
    // The model is a plain field of the flow, so setting it emits nothing and the refresh has to
    // be called here. It updates the effort row, which takes the model as input, and the start
    // button, since "junie" cannot start without a model.
    connect(m_model, &ModelCatalogControl::selectionChanged, this, [this] {
        if (!m_flow) return;
        m_flow->model = m_model->selection();
        refresh();
    });
    connect(m_effort, &NewSessionEffortRow::selectionChanged, this, [this] {
        if (!m_flow) return;
        m_flow->effort = m_effort->selection();
        refresh();
    });
    // Unlike the model and effort handlers, these two call methods that emit changed themselves,
    // so refresh() runs through that signal and isn't called here.
    connect(m_grid, &MacNewSessionChoiceGrid::machinePicked, this, [this](const QString& key) {
        if (m_flow) m_flow->chooseMachine(key);
    });
    connect(m_grid, &MacNewSessionChoiceGrid::cliPicked, this, [this](const QString& key) {
        if (m_flow) m_flow->chooseCLI(key);
    });
    connect(&flow, &NewSessionFlow::changed, this, &MacNewSessionSheet::refresh);
    connect(&flow, &NewSessionFlow::dismissed, this, &MacNewSessionSheet::closeSheet);
    // Replays the stored machine choice, which may replace a machine that is gone and may begin a
    // CLI lookup whose answer arrives later through changed.
    flow.begin();
    refresh();
}

// The OpenCode sheet is a child of the surrounding window, not of this widget, so it would outlive
// this sheet if it weren't deleted here. The QPointer is already null when that sheet has closed
// and deleted itself.
MacNewSessionSheet::~MacNewSessionSheet()
{
    if (m_openCode) delete m_openCode.data();
}

// Redraws everything from the flow and keeps no choice of its own, so it can be called at any time
// and any number of times. It returns early when the flow is gone, leaving the last state on
// screen.
void MacNewSessionSheet::refresh()
{
    NewSessionFlow* flow = m_flow.data();
    if (!flow) return;
    const QString name = flow->machineName();
    m_error->setText(flow->errorMessage().value_or(QString()));
    m_error->setVisible(flow->errorMessage().has_value());
    // One line serves three conditions in order of precedence: a refused connection hides a
    // running lookup, and a running lookup hides an earlier error. The flow doesn't clear the old
    // error when a new lookup begins, so loading has to be tested before it.
    QString status;
    if (flow->isDisconnected()) status = MachineConnectionCopy::refusedMessage(name);
    else if (flow->loadingRemote()) status = QStringLiteral("Checking installed CLIs on ") + name + QStringLiteral("\u2026");
    else if (flow->remoteError()) status = *flow->remoteError();
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
    m_status->setAccessibleName(flow->isDisconnected() ? QStringLiteral("mac-new-session-disconnected") : status);
    QPalette p = m_status->palette();
    // Red is used just when the text shown is the lookup error. The condition repeats the
    // precedence above, because an error can still be stored while the line shows the loading
    // text.
    p.setColor(QPalette::WindowText, (flow->remoteError() && !flow->isDisconnected() && !flow->loadingRemote() ? SystemColors::red : SystemColors::secondary).resolve(this));
    m_status->setPalette(p);

    m_grid->setState({flow->machine().rawValue, flow->cliRaw(), flow->clis(), flow->waiting()});
    const QString cli = flow->cliRaw();
    const QString machine = flow->machine().rawValue;
    // Joins what the model control depends on into one key, for example "cli|", the machine id and
    // "|claude". refresh() also runs after a model pick or a busy change, and the comparison keeps
    // those runs from handing the control the same inputs again. The stored key starts empty and a
    // real one contains two bars, so the first refresh passes the inputs on.
    const QString inputs = NewSessionChoices::modelSource(cli) + QLatin1Char('|') + machine + QLatin1Char('|') + cli;
    if (inputs != m_modelInputs) {
        m_modelInputs = inputs;
        m_model->setInputs(NewSessionChoices::modelSource(cli), machine, cli);
    }
    // The effort row gets its inputs on every refresh, since they include the model, which is not
    // part of the key above.
    m_effort->setInputs(machine, cli, flow->model);
    const bool thisComputer = flow->isThisComputer();
    const bool serverOpenCode = flow->isServerOpenCode();
    // The typed folder is used just by trigger starts. Local and runtime starts don't pass it on,
    // and server OpenCode goes through its own sheet, so the field is disabled there while its
    // text is kept for a switch back.
    m_folder->setEnabled(!thisComputer && !serverOpenCode);
    m_folderNote->setText(thisComputer ? QStringLiteral("Sessions on this Mac start in your home folder.")
                                       : serverOpenCode ? QStringLiteral("Server OpenCode uses its server workspace.") : QString());
    m_folderNote->setVisible(!m_folderNote->text().isEmpty());
    // Pin and session type are applied after a start on this computer and are not part of a
    // trigger request, so they are hidden for other machines. Inside the collapsed box they stay
    // invisible whatever is set here.
    m_pin->setVisible(thisComputer);
    m_type->setVisible(thisComputer);
    m_start->setText(flow->startTitle());
    m_start->setAccessibleName(flow->startTitle());
    m_start->setEnabled(flow->startEnabled());
}

// Takes one of two routes. Server OpenCode needs choices this form doesn't offer, so it opens its
// own sheet and leaves the flow's start() uncalled; other choices run start() as a task.
void MacNewSessionSheet::pressStart()
{
    NewSessionFlow* flow = m_flow.data();
    // Asks the flow again rather than relying on the button, whose enabled state dates from the
    // last refresh.
    if (!flow || !flow->startEnabled()) return;
    if (flow->isServerOpenCode()) {
        // One creation sheet at a time: the pointer stays set while it is on screen and clears
        // itself when the sheet is deleted.
        if (m_openCode) return;
        QPointer<NewSessionFlow> flowRef(flow);
        auto* create = new OpenCodeCreateSheet(flow->client(),
                                               [](QString workspace, std::optional<QString> title, std::optional<QString> model) {
                                                   return FleetAPI::createOpenCodeSession(std::move(workspace), std::move(title),
                                                                                          std::move(model));
                                               },
                                               &m_clock);
        create->setObjectName(QStringLiteral("mac-new-session-opencode"));
        auto* sheet = new SheetWindow(create, window());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        connect(create, &OpenCodeCreateSheet::closeRequested, sheet, &QDialog::reject);
        // The creation sheet is accepted first, because openCodeCreated() emits dismissed, which
        // closes the window that is its parent.
        connect(create, &OpenCodeCreateSheet::created, this, [flowRef, sheet](const OpenCodeSession& session) {
            sheet->accept();
            if (flowRef) flowRef->openCodeCreated(session);
        });
        m_openCode = sheet;
        sheet->present();
        return;
    }
    // The task is given the flow as its owner, not this widget. A successful start emits dismissed
    // from inside the coroutine, so the sheet closes before start() has returned.
    OwnedTask::start(flow, QStringLiteral("new session start"), [flow](CancellationToken token) -> QCoro::Task<void> {
        auto run = flow->start();
        co_await std::move(run);
        token.throwIfCancelled();
    });
}

// Accepts the enclosing dialog, also for Cancel, so the dialog's result doesn't tell a start from
// a cancel. Does nothing when the window isn't a QDialog.
void MacNewSessionSheet::closeSheet()
{
    if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->accept();
}

} // namespace tolvane
