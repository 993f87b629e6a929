/*
 * Lets the user choose one model from a list the server supplies, and saves the choice to the same
 * path it was read from. Each showing starts a read and a pick in the field starts a save; both
 * take the candidates and the current choice from the server's answer. The two coroutines write
 * the shared state members and then call refreshState, which copies them into the field and the
 * status line and emits stateChanged.
 */
#include "TolvaneKit/views/harness/CLILookupModelPicker.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/stores/settings/SettingsFailureReport.h"
#include "TolvaneKit/views/harness/HarnessFormParts.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

CLILookupModelPicker::CLILookupModelPicker(APIClient client, ErrorOutbox* errors, QWidget* parent)
    : QWidget(parent)
    , m_client(std::move(client))
    , m_errors(errors)
{
    setObjectName(QStringLiteral("cli-lookup-model-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* rows = nullptr;
    column->addWidget(harnessui::section(QStringLiteral("cli-lookup-section"), QString(),
                                         QStringLiteral("Choose the model used to research CLI commands."), &rows, this));
    harnessui::ChoiceField f;
    f.title = QStringLiteral("Model that researches the CLI");
    f.id = QStringLiteral("cli-lookup-model");
    f.options = lookupOptions({});
    // The getter reads m_current whenever it is asked, so it keeps returning the last confirmed
    // choice while a save runs. The setter ignores an absent value, but an empty string is a real
    // pick: it is the id of the automatic option and is sent like the others.
    f.selection = {[this] { return std::optional<QString>(selection(m_current)); },
                   [this](const std::optional<QString>& v) {
                       if (!v) return;
                       // The field shows the new choice only when the server answers.
                       const QString id = *v;
                       OwnedTask::start(this, QStringLiteral("lookup model save"),
                                        [this, id](CancellationToken) { return save(id); });
                   }};
    f.prompt = QStringLiteral("Filter models");
    m_field = harnessui::choice(std::move(f), rows->parentWidget());
    rows->addWidget(m_field);
    m_statusLine = harnessui::text(QString(), QStringLiteral("cli-lookup-model-status"), ConsolePalette::muted,
                                   harnessui::caption(), rows->parentWidget());
    harnessui::selectable(m_statusLine);
    rows->addWidget(m_statusLine);
    refreshState();
}

QList<FilterableOption<QString>> CLILookupModelPicker::lookupOptions(const QList<HelperModelRow>& choices)
{
    QList<FilterableOption<QString>> out;
    FilterableOption<QString> automatic;
    automatic.id = QString();
    automatic.title = QStringLiteral("Best available (strongest enabled)");
    out.append(automatic);
    for (const HelperModelRow& row : choices) {
        FilterableOption<QString> o;
        o.id = row.id;
        // A disabled row labelled "Model A" with the CLI label "Tool B" becomes "Model A · Tool B
        // (disabled)". It stays in the list, marked as disabled, instead of being left out.
        o.title = row.label + QStringLiteral(" \u00B7 ") + row.cliLabel + (row.enabled ? QString() : QStringLiteral(" (disabled)"));
        o.searchID = row.id;
        o.isDisabled = !row.enabled;
        out.append(o);
    }
    return out;
}

QString CLILookupModelPicker::selection(const std::optional<HelperModelChoice>& current)
{
    // A model the server picked itself also maps to the empty id, so the field shows the automatic
    // option and not the name of that model.
    if (!current || !current->chosenByOwner()) return QString();
    return current->id;
}

void CLILookupModelPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // m_reading is not reset when a read finishes, so a handle may still be held here. Cancelling
    // it first leaves the newest read as the one in charge.
    if (m_reading) m_reading->cancel();
    m_reading = OwnedTask::start(this, QStringLiteral("lookup model read"), [this](CancellationToken) { return load(); });
}

void CLILookupModelPicker::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Only the read is cancelled. The handle of a save is not kept, so hiding the widget does not
    // touch a save in progress.
    if (m_reading) m_reading->cancel();
    m_reading.reset();
}

QCoro::Task<void> CLILookupModelPicker::load()
{
    // The widget can be destroyed while the request is pending. Each path after the co_await, the
    // catch block included, checks this pointer before it touches a member.
    QPointer<CLILookupModelPicker> self(this);
    const APIClient client = m_client;
    try {
        auto reading = client.request<HelperModelsResponse>(QString::fromLatin1(path), QStringLiteral("GET"));
        HelperModelsResponse answer = co_await std::move(reading);
        if (!self) co_return;
        m_choices = std::move(answer.lookupChoices);
        m_current = std::move(answer.lookupModel);
        m_loaded = true;
        m_status.reset();
        m_failed = false;
    } catch (...) {
        if (!self) co_return;
        // m_choices, m_current and m_loaded keep their values here. A failed first read leaves the
        // field disabled, while a failed later read leaves it usable with the previous answer.
        m_status = QStringLiteral("Could not load the lookup model: ") + ErrorUserText::of(std::current_exception());
        m_failed = true;
        reportSettingsFailure(m_client, m_errors, QStringLiteral("cli-lookup-model"), std::current_exception());
    }
    refreshState();
}

QCoro::Task<void> CLILookupModelPicker::save(QString id)
{
    QPointer<CLILookupModelPicker> self(this);
    // Set and shown before the request starts, so the field is already disabled while the
    // coroutine is suspended.
    m_saving = true;
    m_status = QStringLiteral("Saving\u2026");
    m_failed = false;
    refreshState();
    const APIClient client = m_client;
    try {
        auto saving = client.request<HelperModelsResponse>(QString::fromLatin1(path), QStringLiteral("PUT"), LookupModelBody{id}.toJsonBytes());
        HelperModelsResponse answer = co_await std::move(saving);
        if (!self) co_return;
        m_choices = std::move(answer.lookupChoices);
        m_current = std::move(answer.lookupModel);
        m_status = QStringLiteral("Saved.");
    } catch (...) {
        if (!self) co_return;
        // m_current is unchanged on failure, so the field goes back to the choice the server last
        // confirmed.
        m_status = QStringLiteral("Could not save the lookup model: ") + ErrorUserText::of(std::current_exception());
        m_failed = true;
        reportSettingsFailure(m_client, m_errors, QStringLiteral("cli-lookup-model"), std::current_exception());
    }
    m_saving = false;
    refreshState();
}

void CLILookupModelPicker::refreshState()
{
    m_field->setOptions(lookupOptions(m_choices));
    m_field->setEnabled(m_loaded && !m_saving);
    m_statusLine->setText(m_status.value_or(QString()));
    // Reads the label back, so this must come after setText.
    m_statusLine->setAccessibleName(m_statusLine->text());
    m_statusLine->setVisible(m_status.has_value());
    harnessui::setTextColor(m_statusLine, m_failed ? ConsolePalette::danger : ConsolePalette::muted);
    // Emitted last, so that listeners find the members and both widgets already in agreement.
    Q_EMIT stateChanged();
}

} // namespace tolvane
