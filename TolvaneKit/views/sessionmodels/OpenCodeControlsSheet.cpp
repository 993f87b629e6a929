/*
 * Lets the user manage one OpenCode conversation through a form that is built once and then driven
 * by a few plain members. The setters change m_status, m_busy, m_agent or m_command and then call
 * refresh(), which copies that state into the widgets. The first show event starts load(), which
 * fills the fields and both pickers. The three button actions share one sequence: test the busy
 * flag, raise it, copy the inputs, await the service, check the token, and then write the outcome
 * to the status line and drop the flag.
 */
#include "TolvaneKit/views/sessionmodels/OpenCodeControlsSheet.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/sessionactions/OpenCodeControlService.h"

#include <QtGui/QShowEvent>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Gives back the trimmed text, not the original: " fast " becomes "fast", and "   " becomes
// nullopt. saveSettings() relies on this so that a blank field reaches the service as "no value"
// and not as an empty string.
std::optional<QString> openCodeNilIfBlank(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// The placeholder doubles as the accessible name, so a screen reader can still name the field once
// typed text has replaced the placeholder. The parent owns the returned field.
QLineEdit* openCodeField(const QString& placeholder, const QString& name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    return field;
}

// The accessible name is fixed to the text given here. A button whose text changes later needs
// both set again, as refresh() does for m_run.
QPushButton* openCodeButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    return button;
}

} // namespace

// The title seeds the rename field and is not stored, so that field holds the current text from
// then on. The widget pointers have no initial value in the class, so nothing may call refresh()
// before the last of them is assigned. The status text is set in the initializer list so that the
// closing refresh() already has something to show.
OpenCodeControlsSheet::OpenCodeControlsSheet(QString sessionID, QString title, APIClient client, QWidget* parent)
    : QWidget(parent)
    , m_sessionID(std::move(sessionID))
    , m_client(std::move(client))
    , m_status(QStringLiteral("Loading OpenCode controls\u2026"))
{
    setObjectName(QStringLiteral("opencode-controls-sheet"));
    setAccessibleName(QStringLiteral("OpenCode Controls"));
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* done = openCodeButton(QStringLiteral("Done"), QStringLiteral("opencode-controls-done"), this);
    auto* heading = new QLabel(QStringLiteral("OpenCode Controls"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.2);
    heading->setFont(hf);
    header->addWidget(done);
    header->addWidget(heading, 1, Qt::AlignCenter);
    // An empty space as wide as "Done" balances the button on the left, which keeps the heading
    // centred in the whole row and not just in what the button leaves free.
    header->addSpacing(done->sizeHint().width());
    column->addLayout(header);
    connect(done, &QPushButton::clicked, this, &OpenCodeControlsSheet::doneRequested);

    auto* renameBox = new QGroupBox(QStringLiteral("Rename"), this);
    auto* renameForm = new QVBoxLayout(renameBox);
    m_titleField = openCodeField(QStringLiteral("Conversation title"), QStringLiteral("opencode-title-field"), renameBox);
    m_titleField->setText(title);
    m_rename = openCodeButton(QStringLiteral("Rename in OpenCode"), QStringLiteral("opencode-rename"), renameBox);
    renameForm->addWidget(m_titleField);
    renameForm->addWidget(m_rename, 0, Qt::AlignLeft);
    column->addWidget(renameBox);

    auto* settingsBox = new QGroupBox(QStringLiteral("Session settings"), this);
    auto* settingsForm = new QVBoxLayout(settingsBox);
    m_modelField = openCodeField(QStringLiteral("Model or OpenCode default"), QStringLiteral("opencode-model-field"), settingsBox);
    FilterablePickerRow<QString>::Options agentOptions;
    // The picker holds no agent of its own: it reads m_agent through the first function and writes
    // through setAgent(). An empty string stands for the "OpenCode default" row, so the getter
    // returns a filled optional even when no agent is set.
    agentOptions.title = QStringLiteral("Agent");
    agentOptions.selection = {[this] { return std::optional<QString>(m_agent); },
                              [this](const std::optional<QString>& v) { setAgent(v.value_or(QString())); }};
    agentOptions.placeholder = QStringLiteral("Choose\u2026");
    agentOptions.prompt = QStringLiteral("Filter agents");
    agentOptions.emptyMessage = QStringLiteral("No matches");
    agentOptions.style = FilterablePickerRowStyle::form;
    m_agentPicker = new FilterablePickerRow<QString>(agentOptions, settingsBox);
    m_agentPicker->setObjectName(QStringLiteral("opencode-agent-picker"));
    m_agentPicker->setAccessibleName(QStringLiteral("Agent"));
    m_variantField = openCodeField(QStringLiteral("Variant (optional)"), QStringLiteral("opencode-variant-field"), settingsBox);
    m_save = openCodeButton(QStringLiteral("Save session settings"), QStringLiteral("opencode-save-settings"), settingsBox);
    settingsForm->addWidget(m_modelField);
    settingsForm->addWidget(m_agentPicker);
    settingsForm->addWidget(m_variantField);
    settingsForm->addWidget(m_save, 0, Qt::AlignLeft);
    column->addWidget(settingsBox);

    auto* commandsBox = new QGroupBox(QStringLiteral("Commands"), this);
    auto* commandsColumn = new QVBoxLayout(commandsBox);
    m_noCommands = new QLabel(QStringLiteral("No commands reported by this owner."), commandsBox);
    m_noCommands->setObjectName(QStringLiteral("opencode-no-commands"));
    commandsColumn->addWidget(m_noCommands);
    // The picker, arguments and run button sit in one container so that refresh() can exchange
    // them for the "No commands" label with a single visibility switch.
    m_commandBox = new QWidget(commandsBox);
    auto* commandForm = new QVBoxLayout(m_commandBox);
    commandForm->setContentsMargins(0, 0, 0, 0);
    FilterablePickerRow<QString>::Options commandOptions;
    commandOptions.title = QStringLiteral("Command");
    // Same arrangement as for the agent, but here an empty string means that no command is chosen,
    // and that keeps the run button disabled.
    commandOptions.selection = {[this] { return std::optional<QString>(m_command); },
                                [this](const std::optional<QString>& v) { setCommand(v.value_or(QString())); }};
    commandOptions.placeholder = QStringLiteral("Choose\u2026");
    commandOptions.prompt = QStringLiteral("Filter commands");
    commandOptions.emptyMessage = QStringLiteral("No matches");
    commandOptions.style = FilterablePickerRowStyle::form;
    m_commandPicker = new FilterablePickerRow<QString>(commandOptions, m_commandBox);
    m_commandPicker->setObjectName(QStringLiteral("opencode-command-picker"));
    m_commandPicker->setAccessibleName(QStringLiteral("Command"));
    m_arguments = new QPlainTextEdit(m_commandBox);
    m_arguments->setObjectName(QStringLiteral("opencode-arguments"));
    m_arguments->setPlaceholderText(QStringLiteral("Arguments (optional)"));
    m_arguments->setAccessibleName(QStringLiteral("Arguments (optional)"));
    m_arguments->setMaximumHeight(80);
    m_run = openCodeButton(QStringLiteral("Run /"), QStringLiteral("opencode-run-command"), m_commandBox);
    commandForm->addWidget(m_commandPicker);
    commandForm->addWidget(m_arguments);
    commandForm->addWidget(m_run, 0, Qt::AlignLeft);
    commandsColumn->addWidget(m_commandBox);
    column->addWidget(commandsBox);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("opencode-status"));
    // The status can carry error text from outside. Plain text stops QLabel from detecting markup
    // in it and rendering it as rich text.
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setWordWrap(true);
    column->addWidget(m_statusLabel);
    column->addStretch(1);

    // Typing in the title decides whether Rename is enabled, so it needs a refresh. The model and
    // variant fields have no such connection because nothing in refresh() depends on them.
    connect(m_titleField, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_rename, &QPushButton::clicked, this, &OpenCodeControlsSheet::rename);
    connect(m_save, &QPushButton::clicked, this, &OpenCodeControlsSheet::saveSettings);
    connect(m_run, &QPushButton::clicked, this, &OpenCodeControlsSheet::runCommand);
    refresh();
}

OpenCodeControlsSheet::~OpenCodeControlsSheet() = default;

// Changes the local choice and repaints; nothing is sent until saveSettings() reads m_agent.
void OpenCodeControlsSheet::setAgent(const QString& agent)
{
    m_agent = agent;
    refresh();
}

// The refresh also renames the run button, since its label contains the command.
void OpenCodeControlsSheet::setCommand(const QString& command)
{
    m_command = command;
    refresh();
}

void OpenCodeControlsSheet::setStatus(QString status)
{
    m_status = std::move(status);
    refresh();
}

void OpenCodeControlsSheet::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

// The "Error: " prefix is more than wording: refresh() looks for "Error:" at the start of the
// status to pick the colour. Change both places together.
void OpenCodeControlsSheet::report(const QString& message)
{
    Log::failure(QStringLiteral("OpenCode control failed: ") + message);
    setStatus(QStringLiteral("Error: ") + message);
}

// Derives widget state from the members and can be called at any time after construction. It does
// not write to m_titleField, whose textChanged signal calls it, so the two cannot loop.
void OpenCodeControlsSheet::refresh()
{
    m_rename->setEnabled(!m_busy && !m_titleField->text().trimmed().isEmpty());
    m_save->setEnabled(!m_busy);
    // Run needs a chosen command as well as an idle sheet. With "init" chosen the label becomes
    // "Run /init"; with none it stays "Run /" and disabled.
    m_run->setEnabled(!m_busy && !m_command.isEmpty());
    m_run->setText(QStringLiteral("Run /") + m_command);
    m_run->setAccessibleName(m_run->text());
    m_noCommands->setVisible(m_commands.isEmpty());
    m_commandBox->setVisible(!m_commands.isEmpty());
    m_statusLabel->setText(m_status);
    // The colour follows from the text itself, without a separate error flag: "Error: timed out"
    // gets the danger colour, "Renamed in OpenCode." the muted one.
    const bool error = m_status.startsWith(QLatin1String("Error:"));
    QPalette p = m_statusLabel->palette();
    p.setColor(QPalette::WindowText, (error ? RedesignPalette::danger : RedesignPalette::muted).resolve(this));
    m_statusLabel->setPalette(p);
    m_agentPicker->refresh();
    m_commandPicker->refresh();
}

void OpenCodeControlsSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored, and must not start a load. The flag is not reset, so hiding and showing the sheet
    // again does not overwrite what the user has typed.
    if (event->spontaneous() || m_loadStarted) return;
    m_loadStarted = true;
    load();
}

// Fills the form from two reads and treats them as one result: if either fails, the fields and
// pickers stay as they were and the status line shows the error.
void OpenCodeControlsSheet::load()
{
    const OpenCodeControlService service(m_client);
    const QString id = m_sessionID;
    OwnedTask::start(this, QStringLiteral("OpenCode controls load"), [this, service, id](CancellationToken token) -> QCoro::Task<void> {
        // Both reads start at once; the settings are awaited first.
        QCoro::Task<OpenCodeSettingsCatalog> settingsRead = service.settings(id);
        QCoro::Task<QList<OpenCodeCommand>> commandsRead = service.commands(id);
        std::optional<OpenCodeSettingsCatalog> settings;
        std::optional<QList<OpenCodeCommand>> commands;
        std::exception_ptr failure;
        try {
            settings = co_await std::move(settingsRead);
            commands = co_await std::move(commandsRead);
        } catch (...) {
            failure = std::current_exception();
        }
        // The token is checked before either outcome is used, so a cancelled load neither touches
        // the widgets nor reports an error.
        token.throwIfCancelled();
        if (failure) {
            report(QStringLiteral("Could not load controls: ") + APIError::from(failure).errorDescription());
            co_return;
        }
        // Without a failure both awaits have finished, which is why the two optionals are read
        // from here on without a check.
        m_modelField->setText(settings->settings.model.value_or(QString()));
        m_agent = settings->settings.agent.value_or(QString());
        m_variantField->setText(settings->settings.variant.value_or(QString()));
        m_agents = settings->availableAgents;
        m_commands = *commands;
        // The first command is preselected, so Run is usable right after the load. An empty list
        // gives an empty string, which keeps it disabled.
        m_command = m_commands.isEmpty() ? QString() : m_commands.first().name;
        // The leading row has an empty value and so matches an empty m_agent. Agents "build" and
        // "plan" give three rows: the default, "build" and "plan". Saving with the default row
        // chosen sends nullopt.
        QList<FilterableOption<QString>> agentOptions{{QString(), QStringLiteral("OpenCode default")}};
        for (const QString& agent : m_agents) agentOptions.append({agent, agent});
        m_agentPicker->setOptions(agentOptions);
        QList<FilterableOption<QString>> commandOptions;
        for (const OpenCodeCommand& c : m_commands) {
            FilterableOption<QString> option{c.name, c.name};
            option.searchID = c.name;
            commandOptions.append(option);
        }
        m_commandPicker->setOptions(commandOptions);
        // Comes last because its refresh() is what shows the command box, the run label and the
        // picker selections from the members set above.
        setStatus(QStringLiteral("Controls loaded from the OpenCode owner."));
    });
}

// Renames through the service and then adopts the title that it confirms, which may differ from
// the typed one.
void OpenCodeControlsSheet::rename()
{
    // This method is public, so the disabled button alone does not keep a second call out while
    // one is running.
    if (m_busy) return;
    setBusy(true);
    const OpenCodeControlService service(m_client);
    const QString id = m_sessionID;
    const QString title = m_titleField->text();
    OwnedTask::start(this, QStringLiteral("OpenCode rename"), [this, service, id, title](CancellationToken token) -> QCoro::Task<void> {
        std::optional<QString> confirmed;
        std::exception_ptr failure;
        try {
            QCoro::Task<QString> call = service.rename(id, title, MachineID::server());
            confirmed = co_await std::move(call);
        } catch (...) {
            failure = std::current_exception();
        }
        token.throwIfCancelled();
        if (confirmed) {
            // Setting the text fires textChanged and thus refresh(), but m_busy is still set, so
            // Rename stays disabled until the end of the task.
            m_titleField->setText(*confirmed);
            Q_EMIT renamed(*confirmed);
            setStatus(QStringLiteral("Renamed in OpenCode."));
        } else {
            // confirmed is empty only when the call threw, so failure is set here.
            report(APIError::from(failure).errorDescription());
        }
        setBusy(false);
    });
}

// Sends model, agent and variant together, whether or not they were edited. The values are copied
// before the call, so typing while it runs does not change what is saved.
void OpenCodeControlsSheet::saveSettings()
{
    if (m_busy) return;
    setBusy(true);
    const OpenCodeControlService service(m_client);
    const QString id = m_sessionID;
    const std::optional<QString> model = openCodeNilIfBlank(m_modelField->text());
    const std::optional<QString> agent = openCodeNilIfBlank(m_agent);
    const std::optional<QString> variant = openCodeNilIfBlank(m_variantField->text());
    OwnedTask::start(this, QStringLiteral("OpenCode settings save"),
                     [this, service, id, model, agent, variant](CancellationToken token) -> QCoro::Task<void> {
                         std::exception_ptr failure;
                         try {
                             QCoro::Task<void> call = service.save(id, model, agent, variant);
                             co_await std::move(call);
                         } catch (...) {
                             failure = std::current_exception();
                         }
                         token.throwIfCancelled();
                         if (failure) report(APIError::from(failure).errorDescription());
                         else setStatus(QStringLiteral("Session settings saved."));
                         setBusy(false);
                     });
}

// Runs the chosen command with the arguments exactly as typed, which may be empty. Success means
// that the call returned without an error; any output of the command is not shown here.
void OpenCodeControlsSheet::runCommand()
{
    if (m_busy || m_command.isEmpty()) return;
    // Command and confirmation are fixed now because setCommand() is not blocked by the busy flag.
    // If the user picks another command during the call, the status still names the one sent, such
    // as "OpenCode accepted /init."
    const QString command = m_command;
    const QString confirmation = QStringLiteral("OpenCode accepted /") + command + QStringLiteral(".");
    setBusy(true);
    const OpenCodeControlService service(m_client);
    const QString id = m_sessionID;
    const QString arguments = m_arguments->toPlainText();
    OwnedTask::start(this, QStringLiteral("OpenCode command"),
                     [this, service, id, command, arguments, confirmation](CancellationToken token) -> QCoro::Task<void> {
                         std::exception_ptr failure;
                         try {
                             QCoro::Task<void> call = service.run(id, command, arguments);
                             co_await std::move(call);
                         } catch (...) {
                             failure = std::current_exception();
                         }
                         token.throwIfCancelled();
                         if (failure) report(APIError::from(failure).errorDescription());
                         else setStatus(confirmation);
                         setBusy(false);
                     });
}

} // namespace tolvane
