/*
 * Collects a workspace, an optional title and an optional model, and passes them to a create
 * callback supplied by the caller. Search text goes through setQuery(), and refresh() then
 * rebuilds the rows, the status and the buttons from the members. Arrow and Return handling works
 * through bindings to the same query, index and highlight members, and Return ends in
 * triggerSingleReturn(), which picks a model and does not submit. The model list loads on the
 * first show and again through Refresh or Retry. submit() ends either with created followed by
 * closeRequested, or with an error under the list. Loading and creating have separate flags and
 * can overlap.
 */
#include "TolvaneKit/views/sessionmodels/OpenCodeCreateSheet.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/filterable/FilterableKeyboardNavigationModifier.h"
#include "TolvaneKit/components/filterable/FilterableListLogic.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/ModelSearch.h"
#include "TolvaneKit/models/sessionmodels/OpenRouterCatalog.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/views/sessionmodels/ModelCatalogListView.h"
#include "TolvaneKit/views/sessionmodels/ModelCatalogRows.h"

#include <QtGui/QShowEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// A null clock means the system clock, which is used to time Return presses. The create callback
// is stored and called later by submit(). The closing refresh() needs the widgets above it to
// exist.
OpenCodeCreateSheet::OpenCodeCreateSheet(APIClient client, Create create, Clock* clock, QWidget* parent,
                                         FilterableRecorder recorder)
    : QWidget(parent)
    , m_client(std::move(client))
    , m_create(std::move(create))
    , m_clock(clock ? clock : Clock::system())
    , m_recorder(std::move(recorder))
{
    setObjectName(QStringLiteral("opencode-create-sheet"));
    setAccessibleName(QStringLiteral("New OpenCode Session"));
    setMinimumSize(320, 520);
    resize(520, 620);
    auto* column = new QVBoxLayout(this);

    auto* toolbar = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("opencode-create-cancel"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    auto* heading = new QLabel(QStringLiteral("New OpenCode Session"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);
    m_createButton = new QPushButton(QStringLiteral("Create"), this);
    m_createButton->setObjectName(QStringLiteral("opencode-create"));
    m_createButton->setAccessibleName(QStringLiteral("Create"));
    // In a dialog, a default or auto-default button would react to Return. Here Return belongs to
    // the model list, so Create opts out of both.
    m_createButton->setDefault(false);
    m_createButton->setAutoDefault(false);
    toolbar->addWidget(m_cancel);
    toolbar->addWidget(heading, 1, Qt::AlignCenter);
    toolbar->addWidget(m_createButton);
    column->addLayout(toolbar);

    auto* filterRow = new QHBoxLayout;
    FilterableSearchBar::Options searchOptions;
    searchOptions.prompt = QStringLiteral("Filter models");
    searchOptions.autoFocusOnDesktop = true;
    searchOptions.style = FilterableSearchBarStyle::plainInput;
    searchOptions.searchAccessibilityIdentifier = QStringLiteral("opencode-model-search");
    searchOptions.clearAccessibilityIdentifier = QStringLiteral("filterable-picker-clear");
    m_search = new FilterableSearchBar(searchOptions, this);
    m_refresh = new QPushButton(QStringLiteral("Refresh models"), this);
    m_refresh->setObjectName(QStringLiteral("opencode-refresh-models"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh models"));
    filterRow->addWidget(m_search, 1);
    filterRow->addWidget(m_refresh);
    column->addLayout(filterRow);

    auto* conversation = new QLabel(QStringLiteral("CONVERSATION"), this);
    column->addWidget(conversation);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("opencode-title"));
    m_title->setPlaceholderText(QStringLiteral("Title (optional)"));
    m_title->setAccessibleName(QStringLiteral("Title (optional)"));
    column->addWidget(m_title);
    // Starts filled in, so Create is enabled at once; emptying the field disables it.
    m_workspace = new QLineEdit(defaultWorkspace, this);
    m_workspace->setObjectName(QStringLiteral("opencode-workspace"));
    m_workspace->setAccessibleName(QStringLiteral("Workspace"));
    column->addWidget(m_workspace);
    auto* caption = new QLabel(QStringLiteral("Use /var/www/vhosts for server projects. The session keeps the server's "
                                              "shared instructions and authorized MacMini SSH access."),
                               this);
    caption->setObjectName(QStringLiteral("opencode-workspace-caption"));
    caption->setWordWrap(true);
    column->addWidget(caption);

    column->addWidget(new QLabel(QStringLiteral("MODELS"), this));
    m_modelStatus = new QLabel(this);
    m_modelStatus->setObjectName(QStringLiteral("opencode-model-status"));
    m_modelStatus->setWordWrap(true);
    // Shows error text from the model request, which must not be interpreted as markup.
    m_modelStatus->setTextFormat(Qt::PlainText);
    column->addWidget(m_modelStatus);
    m_retry = new QPushButton(this);
    m_retry->setObjectName(QStringLiteral("opencode-model-retry"));
    m_retry->setMinimumHeight(44);
    column->addWidget(m_retry, 0, Qt::AlignLeft);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("opencode-model-count"));
    column->addWidget(m_count);
    m_rows = new ModelCatalogRows(this);
    m_list = new ModelCatalogListView(m_rows, this);
    m_list->setObjectName(QStringLiteral("opencode-model-list"));
    column->addWidget(m_list, 1);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("opencode-create-error"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    column->addWidget(m_errorLabel);

    connect(m_cancel, &QPushButton::clicked, this, &OpenCodeCreateSheet::closeRequested);
    connect(m_createButton, &QPushButton::clicked, this, &OpenCodeCreateSheet::submit);
    // Refresh passes true on to the catalog endpoint, while Retry repeats the same request as the
    // first load.
    connect(m_refresh, &QPushButton::clicked, this, [this] { loadModels(true); });
    connect(m_retry, &QPushButton::clicked, this, [this] { loadModels(false); });
    // The workspace decides whether Create is enabled. The title is optional and affects no other
    // widget, so its edits need no refresh.
    connect(m_workspace, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_search, &FilterableSearchBar::queryChanged, this, [this](const QString& q) { setQuery(q); });
    // Clearing also turns the keyboard highlight off, which setQuery() leaves alone.
    connect(m_search, &FilterableSearchBar::cleared, this, [this] {
        m_activeIndex = 0;
        m_highlightActive = false;
        refresh();
    });
    // Return can arrive through this signal or through the keyboard modifier below. Both paths end
    // in triggerSingleReturn() and share one m_coordinator.
    connect(m_search, &FilterableSearchBar::submitted, this, [this] { triggerSingleReturn(m_searchHasFocus); });
    connect(m_search, &FilterableSearchBar::focusChanged, this, [this](bool focused) { m_searchHasFocus = focused; });
    connect(m_list, &ModelCatalogListView::modelPicked, this, [this](const QString& id) {
        m_selectedModel = id;
        refresh();
    });
    // No selected model stands for the default: the default row is drawn as selected, and submit()
    // passes nullopt.
    connect(m_list, &ModelCatalogListView::defaultPicked, this, [this] {
        m_selectedModel.reset();
        refresh();
    });
    // The modifier keeps no copy of the state: it reads the members through getters, and its
    // setters repaint the list. The item count comes from filteredModels(), so m_activeIndex
    // counts positions in the filtered list and not in m_models.
    m_keyboard = new FilterableKeyboardNavigationModifier(
        FilterableBinding<QString>{[this] { return m_query; }, [this](const QString& q) { setQuery(q); }},
        FilterableBinding<qsizetype>{[this] { return m_activeIndex; },
                                     [this](const qsizetype& i) {
                                         m_activeIndex = i;
                                         refresh();
                                     }},
        FilterableBinding<bool>{[this] { return m_highlightActive; },
                                [this](const bool& on) {
                                    m_highlightActive = on;
                                    refresh();
                                }},
        [this] {
            FilterableKeyboardNavigationModifier::Inputs in;
            in.itemCount = filteredModels().size();
            // The flag kept from the focus signal and the live focus state are both consulted;
            // either one is enough.
            in.isListOrFilterFocused = m_searchHasFocus || m_search->isSearchFocused();
            return in;
        },
        nullptr,
        [this](qsizetype) { return !triggerSingleReturn(m_searchHasFocus || m_search->isSearchFocused()).isIgnore(); },
        this);
    m_keyboard->attach(this);
    refresh();
}

OpenCodeCreateSheet::~OpenCodeCreateSheet()
{
    // The search bar loses focus while the base class tears the children
    // down; from here on nothing it signals may reach this object.
    QObject::disconnect(m_search, nullptr, this, nullptr);
}

// A blank query returns the whole list in the order received. The result is computed anew on each
// call, so take it once where an index and a count must agree.
QList<OpenRouterModel> OpenCodeCreateSheet::filteredModels() const
{
    const QString trimmed = m_query.trimmed();
    if (trimmed.isEmpty()) return m_models;
    return ModelSearch::search(m_models, trimmed, [](const OpenRouterModel& m) { return m.searchFields(); });
}

// Entry point for query changes from both the search bar and the keyboard modifier. The index goes
// back to 0 because a position in the old result means nothing in the new one.
void OpenCodeCreateSheet::setQuery(const QString& query)
{
    // Together with the assignment on the next line this ends the echo: if updating the search bar
    // signals the same text back, the query already matches and the call returns.
    if (query == m_query) return;
    m_query = query;
    if (m_search->query() != query) m_search->setQuery(query);
    m_activeIndex = 0;
    // Blank text does not filter anything, so it is not recorded as use of the filter.
    if (!query.trimmed().isEmpty()) FilterableListLogic::recordFilterUsed(filteredModels().size(), m_recorder);
    refresh();
}

void OpenCodeCreateSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Window-system show events, such as a restore, are skipped, and a later show keeps the loaded
    // list. Further loads come from the Refresh and Retry buttons.
    if (event->spontaneous() || m_loadStarted) return;
    m_loadStarted = true;
    loadModels(false);
}

// Raises the loading flag and repaints before the request starts, which disables Refresh and hides
// Retry, so neither button can start a second load meanwhile. A failed load keeps the earlier
// m_models, and no load changes m_selectedModel.
void OpenCodeCreateSheet::loadModels(bool refreshList)
{
    m_loadingModels = true;
    m_modelError.reset();
    refresh();
    OwnedTask::start(this, QStringLiteral("OpenCode model list"), [this, refreshList](CancellationToken token) -> QCoro::Task<void> {
        std::optional<OpenRouterCatalog> answer;
        std::exception_ptr failure;
        try {
            const Endpoint endpoint = Endpoint::modelCatalog(QStringLiteral("hosted"), QStringLiteral("server"), refreshList,
                                                             QStringLiteral("opencode"));
            QCoro::Task<OpenRouterCatalog> get = m_client.get<OpenRouterCatalog>(endpoint, token);
            answer = co_await std::move(get);
        } catch (...) {
            failure = std::current_exception();
        }
        // Leaves before any member is written if the load was cancelled.
        token.throwIfCancelled();
        if (answer) {
            m_defaultModel = answer->defaultModel;
            m_models = answer->models;
        } else {
            m_modelError = QStringLiteral("Models could not be loaded \u2014 ") + APIError::from(failure).errorDescription();
        }
        m_loadingModels = false;
        refresh();
    });
}

// Starts the creation with trimmed copies of the inputs, so later edits do not affect it. "
// /srv/app " is sent as "/srv/app", and a title of blanks as nullopt. It does nothing while a
// creation is running or the workspace is blank.
void OpenCodeCreateSheet::submit()
{
    if (m_creating || m_workspace->text().trimmed().isEmpty()) return;
    m_creating = true;
    m_error.reset();
    // Shows "Creating…", removes the error of an earlier attempt and disables both Create and
    // Cancel while the callback runs.
    refresh();
    const QString workspace = m_workspace->text().trimmed();
    const QString title = m_title->text().trimmed();
    const std::optional<QString> titleArgument = title.isEmpty() ? std::nullopt : std::optional<QString>(title);
    const std::optional<QString> model = m_selectedModel;
    const Create create = m_create;
    OwnedTask::start(this, QStringLiteral("OpenCode conversation create"),
                     [this, create, workspace, titleArgument, model](CancellationToken token) -> QCoro::Task<void> {
                         std::optional<OpenCodeSession> session;
                         std::exception_ptr failure;
                         try {
                             QCoro::Task<OpenCodeSession> call = create(workspace, titleArgument, model);
                             session = co_await std::move(call);
                         } catch (...) {
                             failure = std::current_exception();
                         }
                         token.throwIfCancelled();
                         if (session) {
                             // created goes out before closeRequested, so the receiver has the
                             // session before it is asked to close the sheet. The task returns
                             // straight after, so no member is used once the sheet may be closed.
                             m_creating = false;
                             Q_EMIT created(*session);
                             Q_EMIT closeRequested();
                             co_return;
                         }
                         QString text;
                         // The callback belongs to the caller and may throw any type, so the
                         // exception is rethrown to sort it: an APIError gives its description,
                         // another std::exception its what() text, and anything else the fixed
                         // sentence. std::runtime_error("no route") thus shows "no route".
                         try {
                             std::rethrow_exception(failure);
                         } catch (const std::exception& e) {
                             text = dynamic_cast<const APIError*>(&e) ? static_cast<const APIError&>(e).errorDescription()
                                                                      : QString::fromUtf8(e.what());
                         } catch (...) {
                             text = QStringLiteral("OpenCode did not create a conversation.");
                         }
                         m_error = text;
                         m_creating = false;
                         refresh();
                     });
}

// Gathers the state for one Return press and leaves the decision to m_coordinator, which calls the
// function below when a row is to be picked. The coordinator's action is returned so that the
// keyboard handler can tell whether the press was used.
FilterableReturnAction OpenCodeCreateSheet::triggerSingleReturn(bool isListOrFilterFocused)
{
    const QList<OpenRouterModel> matches = filteredModels();
    FilterableReturnInputs in;
    in.highlightActive = m_highlightActive;
    in.isListOrFilterFocused = isListOrFilterFocused;
    in.activeIndex = m_activeIndex;
    in.itemCount = matches.size();
    in.allowPick = FilterableListLogic::shouldAllowReturnPick(m_highlightActive, m_query);
    // The clock counts milliseconds and the coordinator is given seconds: 1500 becomes 1.5.
    const double now = double(m_clock->uptimeMs()) / 1000.0;
    // The list is captured by value so that the index refers to the same matches that itemCount
    // counted. The index must lie within that list, since at() does no recovery.
    return m_coordinator.trigger(in, now, nullptr, [this, matches](qsizetype index) {
        m_selectedModel = matches.at(index).id;
        refresh();
        return true;
    });
}

// Rebuilds what the user sees from the members. It also corrects m_activeIndex, so state changes
// that alter the number of matches must end here.
void OpenCodeCreateSheet::refresh()
{
    const QList<OpenRouterModel> filtered = filteredModels();
    // If 40 matches shrink to 3, an index of 10 would point past the end, so it is clamped when
    // the count changes. m_shownCount remembers the count of the last refresh.
    if (filtered.size() != m_shownCount) {
        m_shownCount = filtered.size();
        m_activeIndex = FilterableListLogic::clampedIndex(m_activeIndex, filtered.size());
    }
    // Typed text alone is enough to show the highlight. As setQuery() resets the index to 0, the
    // first match is marked while the user types.
    const bool highlight = m_highlightActive || !m_query.trimmed().isEmpty();
    m_createButton->setText(m_creating ? QStringLiteral("Creating\u2026") : QStringLiteral("Create"));
    m_createButton->setEnabled(!m_creating && !m_workspace->text().trimmed().isEmpty());
    m_cancel->setEnabled(!m_creating);
    m_refresh->setEnabled(!m_loadingModels);

    ModelCatalogRows::Content content;
    // The default row is added whatever the state of the list, so a session can be created while
    // models are loading or after the load failed.
    ModelCatalogRows::Entry defaultEntry;
    defaultEntry.kind = ModelCatalogRows::Entry::Kind::defaultEntry;
    defaultEntry.title = QStringLiteral("OpenCode default");
    defaultEntry.detail = m_defaultModel.value_or(QStringLiteral("CLI saved model settings"));
    defaultEntry.selected = !m_selectedModel;
    defaultEntry.identifier = QStringLiteral("opencode-model-default");
    content.defaultEntry = defaultEntry;
    content.grouped = false;
    content.rowPrefix = QStringLiteral("opencode-model-");
    content.selection = m_selectedModel;
    // With no matches the index can still be 0, so the upper bound has to be checked before
    // reading the row.
    if (highlight && m_activeIndex >= 0 && m_activeIndex < filtered.size()) content.highlightedID = filtered.at(m_activeIndex).id;

    // The status line appears while loading, after an error, for an empty list and for a filter
    // without matches. With 12 models and 3 matches it is hidden; with 12 and 0 it reads "No
    // matches".
    m_modelStatus->setVisible(m_loadingModels || m_modelError || (!m_loadingModels && m_models.isEmpty()) ||
                              (!m_models.isEmpty() && filtered.isEmpty()));
    // A filter without matches offers no Retry, because loading the same list again would not
    // help.
    m_retry->setVisible(!m_loadingModels && (m_modelError || m_models.isEmpty()));
    m_count->setVisible(!m_loadingModels && !m_modelError);
    QPalette p = m_modelStatus->palette();
    p.setColor(QPalette::WindowText, (m_modelError ? RedesignPalette::danger : RedesignPalette::muted).resolve(this));
    m_modelStatus->setPalette(p);
    // Loading is tested before the error, and the error before the counts, so one message wins
    // when several conditions hold.
    if (m_loadingModels) {
        m_modelStatus->setText(QStringLiteral("Loading models\u2026"));
    } else if (m_modelError) {
        m_modelStatus->setText(*m_modelError);
        m_retry->setText(QStringLiteral("Retry model list"));
    } else {
        // With 12 models and 3 matches this reads "3 of 12 models".
        m_count->setText(QStringLiteral("%1 of %2 models").arg(filtered.size()).arg(m_models.size()));
        if (m_models.isEmpty()) {
            m_modelStatus->setText(QStringLiteral("The server returned no models."));
            m_retry->setText(QStringLiteral("Reload model list"));
        } else if (filtered.isEmpty()) {
            m_modelStatus->setText(QStringLiteral("No matches"));
        }
        // Models are handed over in this branch alone. While loading or after an error the list
        // shows just the default row, even if m_models still holds an earlier answer.
        content.models = filtered;
    }
    // Set after the branches, since they may have changed the button text.
    m_retry->setAccessibleName(m_retry->text());
    // Must follow the branches above, which fill in content.models.
    m_rows->setContent(content);
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error ? QStringLiteral("\u26A0 ") + *m_error : QString());
    QPalette ep = m_errorLabel->palette();
    ep.setColor(QPalette::WindowText, RedesignPalette::danger.resolve(this));
    m_errorLabel->setPalette(ep);
}

} // namespace tolvane
