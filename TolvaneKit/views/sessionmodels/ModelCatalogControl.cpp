/*
 * Shows the chosen model on a button line and opens a sheet with a searchable model list to change
 * it. setInputs() names the source, machine and CLI, drops the old selection and catalog, and
 * starts a load. load() writes m_catalog, m_error and m_loading, from which refreshLine() and
 * refreshChooser() redraw the line and the open sheet. An absent selection means the default model
 * throughout. A cancellation token and a generation counter keep late answers from replacing newer
 * ones.
 */
#include "TolvaneKit/views/sessionmodels/ModelCatalogControl.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/ModelSearch.h"
#include "TolvaneKit/models/machines/MachineConnectionCopy.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/views/sessionmodels/ModelCatalogListView.h"
#include "TolvaneKit/views/sessionmodels/ModelCatalogRows.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// Loads nothing until setInputs() is called. Until then the line reads "Default: CLI saved model
// settings".
ModelCatalogControl::ModelCatalogControl(APIClient client, QWidget* parent)
    : QWidget(parent)
    , m_client(std::move(client))
{
    setObjectName(QStringLiteral("model-catalog-control-row"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_line = new QPushButton(this);
    m_line->setObjectName(QStringLiteral("model-catalog-control"));
    m_line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_line->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 8px; }"));
    layout->addWidget(m_line);
    connect(m_line, &QPushButton::clicked, this, &ModelCatalogControl::present);
    refreshLine();
}

ModelCatalogControl::~ModelCatalogControl()
{
    // A load that resumes later sees the cancelled token and returns before it touches a member of
    // this object.
    m_loadTask.cancel();
    // The sheet is created with window() as its parent argument and not this control, so it has to
    // be deleted here. Its destroyed handler clears members, which still exist while the
    // destructor body runs.
    if (m_sheet) delete m_sheet.data();
}

// The comparison is exact and case-sensitive: "junie" gives "junie", while "Junie" or another name
// gives "cli".
QString ModelCatalogControl::sourceFor(const QString& cli)
{
    if (cli == QLatin1String("tolvane")) return QStringLiteral("tolvane");
    if (cli == QLatin1String("junie")) return QStringLiteral("junie");
    return QStringLiteral("cli");
}

// Emits only on a real change, so setting the same value again cannot start a signal loop. The
// line and sheet are redrawn first, so receivers find them up to date.
void ModelCatalogControl::setSelection(std::optional<QString> selection)
{
    if (selection == m_selection) return;
    m_selection = std::move(selection);
    refreshLine();
    refreshChooser();
    Q_EMIT selectionChanged();
}

void ModelCatalogControl::setInputs(const QString& source, const QString& machine, const QString& cli)
{
    // m_hasInputs lets the first call through even when all three strings are empty and so equal
    // to the initial members.
    if (m_hasInputs && source == m_source && machine == m_machine && cli == m_cli) return;
    m_hasInputs = true;
    m_source = source;
    m_machine = machine;
    m_cli = cli;
    // The running load task belongs to the old identity.
    m_loadTask.cancel();
    // A fresh token is needed, because the cancelled one would make the new load return without a
    // result.
    m_loadTask = CancellationToken();
    // A model id chosen for the old inputs may not exist for the new ones, so the selection goes
    // back to the default.
    setSelection(std::nullopt);
    m_catalog.reset();
    Q_EMIT catalogChanged();
    OwnedTask::start(this, QStringLiteral("model catalog load"),
                     [this](CancellationToken token) -> QCoro::Task<void> {
                         QCoro::Task<void> run = load(false, token);
                         co_await std::move(run);
                     },
                     m_loadTask);
}

// Runs beside a load that is already under way instead of cancelling it. The generation counter in
// load() lets the later of the two win.
void ModelCatalogControl::refresh()
{
    OwnedTask::start(this, QStringLiteral("model catalog refresh"), [this](CancellationToken token) -> QCoro::Task<void> {
        QCoro::Task<void> run = load(true, token);
        co_await std::move(run);
    });
}

// Refuses at once for a disconnected machine, otherwise asks the server and applies the answer if
// the load was not cancelled and is still the newest. A failed request leaves the earlier catalog
// in place.
QCoro::Task<void> ModelCatalogControl::load(bool refresh, CancellationToken token)
{
    if (const std::optional<QString> refusal =
            MachineConnectionCopy::disconnectedMessage(m_machine, MachineRegistrySnapshot::row(MachineID(m_machine)))) {
        m_catalog.reset();
        m_loading = false;
        m_error = refusal;
        refreshLine();
        refreshChooser();
        Q_EMIT catalogChanged();
        co_return;
    }
    // With load 4 still waiting, a refresh becomes load 5. When 4 returns it no longer equals
    // m_generation, so it changes neither the catalog nor the error, and the loading text stays
    // until 5 ends.
    const qint64 generation = ++m_generation;
    m_loading = true;
    m_error.reset();
    refreshChooser();
    // Copied because m_source may change during the wait, while the check after it must use the
    // source that was asked for.
    const QString source = m_source;
    std::optional<OpenRouterCatalog> answer;
    std::exception_ptr failure;
    try {
        const Endpoint endpoint = Endpoint::modelCatalog(source, m_machine, refresh, m_cli);
        QCoro::Task<OpenRouterCatalog> get = m_client.get<OpenRouterCatalog>(endpoint, token);
        answer = co_await std::move(get);
        if (!answer->ok) {
            // The code below tells success from failure by whether `answer` holds a value. A
            // refused answer must be emptied before the throw, or it would be taken for a catalog.
            answer.reset();
            const APIError refused = APIError::transport(QStringLiteral("Model list unavailable. Refresh to retry."));
            throw refused;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Comes before the first use of a member after the wait, and before the failure is shown or
    // logged.
    if (token.isCancelled()) {
        // The control may be gone; a cancelled load changes nothing.
        co_return;
    }
    const bool newest = generation == m_generation;
    if (newest) {
        if (answer) {
            m_catalog = std::move(answer);
            // For this source an absent selection is replaced by the first model. The catalog is
            // already stored, so receivers of selectionChanged() can look the id up.
            if (source == QLatin1String("junie") && !m_selection && !m_catalog->models.isEmpty())
                setSelection(m_catalog->models.first().id);
            Q_EMIT catalogChanged();
        } else {
            const QString text = APIError::from(failure).errorDescription();
            m_error = QStringLiteral("Model list unavailable: ") + text;
            Log::failure(QStringLiteral("Model catalog failed: ") + text);
        }
        // Only the newest load may end the loading state, since a later one would still be
        // running.
        m_loading = false;
    }
    refreshLine();
    refreshChooser();
}

// Selection "m1" named "One" gives "One · m1"; without a selection but with that default it gives
// "Default: One · m1". An id missing from the catalog is shown as it is, so a selection stays
// visible before the catalog arrives.
QString ModelCatalogControl::currentLabel() const
{
    std::optional<QString> target = m_selection;
    if (!target && m_catalog) target = m_catalog->defaultModel;
    const QString prefix = m_selection ? QString() : QStringLiteral("Default: ");
    if (target && m_catalog)
        for (const OpenRouterModel& model : m_catalog->models)
            if (model.id == *target) return prefix + model.display() + QStringLiteral(" \u00B7 ") + model.id;
    return prefix + target.value_or(QStringLiteral("CLI saved model settings"));
}

// Returns an empty list both without a catalog and without a match. refreshChooser() checks
// m_catalog to tell the two apart.
QList<OpenRouterModel> ModelCatalogControl::filteredModels() const
{
    if (!m_catalog) return {};
    return ModelSearch::search(m_catalog->models, m_query, [](const OpenRouterModel& m) { return m.searchFields(); });
}

void ModelCatalogControl::refreshLine()
{
    const QString label = currentLabel();
    m_line->setText(label + QStringLiteral("   \u25BE"));
    // Leaves out the arrow, so a screen reader speaks only the label.
    m_line->setAccessibleName(QStringLiteral("Model, ") + label);
}

void ModelCatalogControl::choose(std::optional<QString> selection)
{
    setSelection(std::move(selection));
    close();
}

// accept() closes the dialog, WA_DeleteOnClose then deletes it, and m_sheet turns null by itself
// as a QPointer.
void ModelCatalogControl::close()
{
    if (m_sheet) m_sheet->accept();
}

void ModelCatalogControl::present()
{
    // One sheet at a time: a second click while it exists does nothing.
    if (m_sheet) return;
    auto* frame = new QWidget();
    frame->setObjectName(QStringLiteral("model-catalog-sheet"));
    frame->setMinimumSize(480, 600);
    auto* column = new QVBoxLayout(frame);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Model"), frame);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    title->setFont(tf);
    auto* done = new QPushButton(QStringLiteral("Done"), frame);
    done->setObjectName(QStringLiteral("model-catalog-done"));
    done->setAccessibleName(QStringLiteral("Done"));
    header->addWidget(title, 1);
    header->addWidget(done);
    column->addLayout(header);

    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(frame);
    m_search->setObjectName(QStringLiteral("model-catalog-search"));
    m_search->setPlaceholderText(QStringLiteral("Search models"));
    m_search->setAccessibleName(QStringLiteral("Search models"));
    // The query outlives the sheet, so reopening shows the last search. It is set before
    // textChanged is connected, so it does not trigger a redraw of a half-built sheet.
    m_search->setText(m_query);
    m_refresh = new QPushButton(QStringLiteral("Refresh models"), frame);
    m_refresh->setObjectName(QStringLiteral("model-catalog-refresh"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh models"));
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_refresh);
    column->addLayout(searchRow);
    m_errorLabel = new QLabel(frame);
    m_errorLabel->setObjectName(QStringLiteral("model-catalog-error"));
    // Without this, QLabel would guess the format and could render an error text that contains
    // tags as rich text.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(RedesignPalette::danger.resolve(this).name()));
    column->addWidget(m_errorLabel);
    m_progress = new QLabel(QStringLiteral("Loading models\u2026"), frame);
    m_progress->setObjectName(QStringLiteral("model-catalog-loading"));
    column->addWidget(m_progress);
    m_rows = new ModelCatalogRows(frame);
    m_list = new ModelCatalogListView(m_rows, frame);
    column->addWidget(m_list, 1);

    auto* sheet = new SheetWindow(frame, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query = text;
        refreshChooser();
    });
    connect(m_refresh, &QPushButton::clicked, this, &ModelCatalogControl::refresh);
    connect(m_list, &ModelCatalogListView::modelPicked, this, [this](const QString& id) { choose(id); });
    connect(m_list, &ModelCatalogListView::defaultPicked, this, [this] { choose(std::nullopt); });
    // These are plain pointers into the sheet and would dangle once it is gone. With them null, a
    // load that ends later finds nothing to redraw in refreshChooser().
    connect(sheet, &QObject::destroyed, this, [this] {
        m_search = nullptr;
        m_refresh = nullptr;
        m_errorLabel = nullptr;
        m_progress = nullptr;
        m_rows = nullptr;
        m_list = nullptr;
    });
    // Needs m_sheet and m_rows to be set already, since refreshChooser() returns early without
    // them.
    refreshChooser();
    sheet->present();
}

// Fills the open sheet from the current members and does nothing when it is closed, so callers
// need not check first.
void ModelCatalogControl::refreshChooser()
{
    if (!m_sheet || !m_rows) return;
    m_refresh->setEnabled(!m_loading);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    m_progress->setVisible(m_loading);
    ModelCatalogRows::Content content;
    ModelCatalogRows::Entry defaultEntry;
    defaultEntry.kind = ModelCatalogRows::Entry::Kind::defaultEntry;
    // Names the catalog's default whatever is selected, because this row offers the way back to
    // it.
    defaultEntry.title = QStringLiteral("Default: ") +
                         (m_catalog && m_catalog->defaultModel ? *m_catalog->defaultModel : QStringLiteral("CLI saved model settings"));
    defaultEntry.selected = !m_selection;
    defaultEntry.identifier = QStringLiteral("model-catalog-default");
    content.defaultEntry = defaultEntry;
    content.models = filteredModels();
    content.selection = m_selection;
    // The message needs a catalog: before one has arrived, an empty list means loading or an
    // error, which have labels of their own.
    if (m_catalog && content.models.isEmpty())
        content.message = QStringLiteral("No model matches \u201C") + m_query + QStringLiteral("\u201D.");
    m_rows->setContent(content);
}

} // namespace tolvane
