/*
 * Builds the two-column alert check screen and keeps it in step with AlertCheckModel. A filter
 * button, a row, "Load more" and the Refresh key only call the model; its signals then run
 * syncHeader, syncFooter and syncDetail, which read the model again and redraw their own part. The
 * first show starts two separate reads, one for the list and one for the settings, and the
 * settings card is built once its read has ended. With a fixture the card is built in the
 * constructor instead, and showing the view starts no read.
 */
#include "TolvaneKit/views/alerts/AlertCheckView.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/networking/alerts/AlertAuditClient.h"
#include "TolvaneKit/networking/notify/NotificationSettingsAPI.h"
#include "TolvaneKit/views/alerts/AlertCheckListModel.h"
#include "TolvaneKit/views/alerts/AlertCheckModel.h"
#include "TolvaneKit/views/alerts/AlertCheckRow.h"
#include "TolvaneKit/views/alerts/AlertCheckSettingsCard.h"

#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The callback keeps a reference to `color`, not a copy, so the colour must outlive the widget;
// pass a palette constant, never a temporary. Window and Base are both set because a plain widget
// fills with Window and an item view's viewport with Base.
void alertViewFill(QWidget* widget, const DynamicColor& color)
{
    widget->setAutoFillBackground(true);
    Appearance::follow(widget, [widget, &color] {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, color.resolve(widget));
        palette.setColor(QPalette::Base, color.resolve(widget));
        widget->setPalette(palette);
    });
}

// The plain text format keeps an error message that happens to contain tags from being read as
// rich text.
QLabel* alertViewLabel(const QString& text, const QFont& font, const DynamicColor& color, const QString& name, QWidget* parent)
{
    auto* label = new DesignLabel(text, font, color, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Members are initialised in the header's order, and m_list is built from m_model, so m_model must
// stay declared before it.
AlertCheckView::AlertCheckView(APIClient client, AlertCheckDetailBody::Options detail, std::optional<Fixture> fixture, QWidget* parent)
    : QWidget(parent)
    , m_client(client)
    , m_detailOptions(detail)
    , m_model(new AlertCheckModel(std::make_shared<AlertAuditClient>(client), fixture ? fixture->page : std::nullopt, this))
    , m_list(new AlertCheckListModel(m_model, this))
    , m_rows(new AlertCheckRow(this))
    , m_fixture(fixture.has_value())
{
    setObjectName(QStringLiteral("alert-check"));
    setAccessibleName(QStringLiteral("Alert check"));
    setWindowTitle(QStringLiteral("Alert check"));
    alertViewFill(this, RedesignPalette::sheet);
    // The selection is set before any signal is connected, so nothing redraws yet; the sync calls
    // at the end of the constructor pick it up.
    if (fixture) {
        m_model->setSelectedID(fixture->selectedID);
        m_settings = fixture->settings;
        m_settingsReady = true;
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* listColumn = new QWidget(this);
    listColumn->setObjectName(QStringLiteral("alert-list-column"));
    listColumn->setFixedWidth(380);
    alertViewFill(listColumn, RedesignPalette::sheet);
    auto* column = new QVBoxLayout(listColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(listColumn));

    m_listView = new QListView(listColumn);
    m_listView->setObjectName(QStringLiteral("alert-list"));
    m_listView->setAccessibleName(QStringLiteral("Checked alerts"));
    m_listView->setModel(m_list);
    m_listView->setItemDelegate(m_rows);
    m_listView->setFrameShape(QFrame::NoFrame);
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chosen alert is recorded in the model as its selected id, so the view's own selection is
    // off and the two cannot disagree.
    m_listView->setSelectionMode(QAbstractItemView::NoSelection);
    m_listView->setResizeMode(QListView::Adjust);
    alertViewFill(m_listView->viewport(), RedesignPalette::sheet);
    // `activated` adds the keyboard to the mouse's `clicked`. Where the platform activates on a
    // single click both fire, and select() then runs twice with the same id. An index without an
    // item is ignored.
    for (auto signal : {&QListView::clicked, &QListView::activated}) {
        connect(m_listView, signal, this, [this](const QModelIndex& index) {
            if (const AlertAuditItem* item = m_list->itemAt(index)) select(item->id);
        });
    }
    column->addWidget(m_listView, 1);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(12, 6, 12, 8);
    footer->setSpacing(6);
    m_empty = alertViewLabel(QString(), DesignFont::body(), SystemColors::secondary, QStringLiteral("alert-empty"), listColumn);
    footer->addWidget(m_empty);
    m_loadMore = new QPushButton(QStringLiteral("Load more"), listColumn);
    m_loadMore->setObjectName(QStringLiteral("alert-load-more"));
    m_loadMore->setAccessibleName(QStringLiteral("Load more"));
    connect(m_loadMore, &QPushButton::clicked, this, [this] {
        AlertCheckModel* model = m_model;
        // The task is started on the model and captures only the model, so it touches no member of
        // this view.
        OwnedTask::start(model, QStringLiteral("alert list next page"), [model](CancellationToken) -> QCoro::Task<void> {
            auto more = model->loadMore();
            co_await std::move(more);
        });
    });
    footer->addWidget(m_loadMore, 0, Qt::AlignLeft);
    m_loading = alertViewLabel(QStringLiteral("Loading\u2026"), DesignFont::footnote(), SystemColors::secondary, QStringLiteral("alert-loading"),
                               listColumn);
    footer->addWidget(m_loading);
    column->addLayout(footer);
    column->addStretch(0); // takes the room while the list is hidden
    row->addWidget(listColumn);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setObjectName(QStringLiteral("alert-divider"));
    row->addWidget(divider);

    m_pane = new QStackedWidget(this);
    m_pane->setObjectName(QStringLiteral("alert-pane"));
    alertViewFill(m_pane, RedesignPalette::sheet);
    m_prompt = alertViewLabel(QStringLiteral("Choose an alert to see why it was graded that way."), DesignFont::body(), SystemColors::secondary,
                              QStringLiteral("alert-choose"), m_pane);
    m_prompt->setAlignment(Qt::AlignCenter);
    // The prompt stays in the stack for good, so syncDetail can return to it whenever nothing is
    // selected.
    m_pane->addWidget(m_prompt);
    row->addWidget(m_pane, 1);

    connect(m_model, &AlertCheckModel::countsChanged, this, &AlertCheckView::syncHeader);
    connect(m_model, &AlertCheckModel::filterChanged, this, &AlertCheckView::syncHeader);
    connect(m_model, &AlertCheckModel::errorChanged, this, &AlertCheckView::syncHeader);
    // The footer is worked out from the items, the loading flag and the cursor, so a change to one
    // of them has to reach syncFooter.
    for (auto signal : {&AlertCheckModel::loadingChanged, &AlertCheckModel::cursorChanged, &AlertCheckModel::itemsReset})
        connect(m_model, signal, this, &AlertCheckView::syncFooter);
    connect(m_model, &AlertCheckModel::itemsAppended, this, &AlertCheckView::syncFooter);
    // The detail depends on the list as well as the selection: after a reset the selected alert
    // may be gone, and a replaced item may be the one on show.
    connect(m_model, &AlertCheckModel::selectionChanged, this, &AlertCheckView::syncDetail);
    connect(m_model, &AlertCheckModel::itemsReset, this, &AlertCheckView::syncDetail);
    connect(m_model, &AlertCheckModel::itemReplaced, this, &AlertCheckView::syncDetail);
    // The desktop's form of pull to refresh.
    auto* reload = new QAction(this);
    reload->setShortcut(QKeySequence::Refresh);
    // With this context the key works while the focus is in the view or one of its children. It
    // takes effect only because the action is also added to the view below.
    reload->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QAction::triggered, this, [this] {
        AlertCheckModel* model = m_model;
        OwnedTask::start(model, QStringLiteral("alert list refresh"), [model](CancellationToken) -> QCoro::Task<void> {
            auto load = model->load();
            co_await std::move(load);
        });
    });
    addAction(reload);
    // Only a fixture has its settings this early; one without settings gets the defaults.
    if (m_settingsReady) showCard(m_settings.value_or(defaultSettings()));
    // Nothing was connected while the model was being set up, so the first state has to be drawn
    // by hand.
    syncHeader();
    syncFooter();
    syncDetail();
}

// Used when there are no settings to show: the read failed or gave none, or the fixture has none.
// The limit repeats AlertCheckSettingsCard::defaultCap, so the two have to change together.
NotifyAuditCheck AlertCheckView::defaultSettings()
{
    NotifyAuditCheck check;
    check.enabled = false;
    check.cli = QStringLiteral("codex");
    check.effort = QStringLiteral("high");
    check.dailyCap = 300;
    return check;
}

// Creates the widgets that showCard and syncHeader use, so the constructor must call it before
// them. The slot holds a loading label until showCard puts the card in.
QWidget* AlertCheckView::buildHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("alert-header"));
    alertViewFill(header, RedesignPalette::group);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    m_cardSlot = new QWidget(header);
    auto* slot = new QVBoxLayout(m_cardSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    m_cardLoading = alertViewLabel(QStringLiteral("Loading\u2026"), DesignFont::footnote(), SystemColors::secondary,
                                   QStringLiteral("alert-check-settings-loading"), m_cardSlot);
    slot->addWidget(m_cardLoading);
    column->addWidget(m_cardSlot);
    m_counts = alertViewLabel(QString(), DesignFont::system(10, QFont::DemiBold), SystemColors::primary, QStringLiteral("alert-counts"), header);
    column->addWidget(m_counts);
    auto* filters = new QHBoxLayout;
    filters->setSpacing(8);
    // Buttons are appended in allCases() order, and syncHeader pairs button i with case i, so this
    // order must be kept.
    for (AlertFilter filter : AlertFilterNames::allCases()) {
        const QString title = AlertFilterNames::rawValue(filter);
        auto* button = new QPushButton(title, header);
        button->setObjectName(QStringLiteral("alert-filter-") + title.toLower());
        button->setAccessibleName(title);
        connect(button, &QPushButton::clicked, this, [this, filter] { chooseFilter(int(filter)); });
        m_filters.append(button);
        filters->addWidget(button);
    }
    filters->addStretch(1);
    column->addLayout(filters);
    m_listError = alertViewLabel(QString(), DesignFont::footnote(), ConsolePalette::danger, QStringLiteral("alert-list-error"), header);
    column->addWidget(m_listError);
    return header;
}

// `filter` must be the number of an AlertFilter case, since it is cast straight back. The buttons
// are not restyled here; that follows when the model emits filterChanged.
void AlertCheckView::chooseFilter(int filter)
{
    AlertCheckModel* model = m_model;
    const AlertFilter chosen = AlertFilter(filter);
    OwnedTask::start(model, QStringLiteral("alert list filter"), [model, chosen](CancellationToken) -> QCoro::Task<void> {
        auto load = model->setFilter(chosen);
        co_await std::move(load);
    });
}

void AlertCheckView::select(const QString& id)
{
    m_model->setSelectedID(id);
}

// A show event comes each time the view is shown again, so m_appeared keeps the first reads from
// being repeated.
void AlertCheckView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_appeared) return;
    m_appeared = true;
    if (!m_fixture) appear();
}

// Starts both reads without waiting for either, so the list and the settings card can appear in
// either order.
void AlertCheckView::appear()
{
    AlertCheckModel* model = m_model;
    OwnedTask::start(model, QStringLiteral("alert list load"), [model](CancellationToken) -> QCoro::Task<void> {
        auto load = model->load();
        co_await std::move(load);
    });
    const NotificationSettingsAPI api(m_client);
    OwnedTask::start(this, QStringLiteral("alert check settings read"), [this, api](CancellationToken token) -> QCoro::Task<void> {
        std::optional<NotifySettings> settings;
        // The exception is kept rather than handled inside the catch, so that success and failure
        // both pass the cancellation check below.
        std::exception_ptr failure;
        try {
            auto read = api.load();
            settings = co_await std::move(read);
        } catch (...) {
            failure = std::current_exception();
        }
        // A cancelled read ends here, before a member is touched and before the cancellation could
        // be reported as a failed load.
        token.throwIfCancelled();
        // Either `settings` or `failure` is set by now, so the else branch has an exception to
        // describe. The text goes into the model's error, which syncHeader shows in the same line
        // as list failures.
        if (settings) m_settings = settings->auditCheck;
        else m_model->setError(QStringLiteral("Alert check settings could not load: ") + ErrorUserText::of(failure));
        // Reached after a failed read too: the card then appears with the defaults, and the
        // loading label does not stay up.
        m_settingsReady = true;
        showCard(m_settings.value_or(defaultSettings()));
    });
}

// Builds the card once; while it exists, further calls do nothing and do not change its values.
void AlertCheckView::showCard(const NotifyAuditCheck& settings)
{
    if (m_card) return;
    std::optional<APIClient> client;
    if (!m_fixture) client = m_client;
    m_card = new AlertCheckSettingsCard(NotificationSettingsAPI(m_client), client, settings, m_cardSlot);
    m_cardLoading->hide();
    m_cardSlot->layout()->addWidget(m_card);
    // A child created under a parent that is already visible starts hidden, so it is shown here.
    // If the view is not visible yet, the card appears along with it.
    if (isVisible()) m_card->show();
}

// The style sheet takes fixed colour strings, so the colours are resolved on each call. HexArgb
// writes #AARRGGBB and so keeps a colour's alpha. The current filter's button gets primary text
// and an accent border; the others use the secondary colour for both.
void AlertCheckView::syncHeader()
{
    m_counts->setText(m_model->counts().line());
    for (qsizetype i = 0; i < m_filters.size(); ++i) {
        QPushButton* button = m_filters.at(i);
        const bool current = AlertFilterNames::allCases().at(i) == m_model->filter();
        const QColor tint = current ? ConsolePalette::accent.resolve(button) : SystemColors::secondary.resolve(button);
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %2; border-radius: 6px; padding: 3px 12px; }")
                                  .arg(current ? SystemColors::primary.resolve(button).name(QColor::HexArgb) : tint.name(QColor::HexArgb),
                                       tint.name(QColor::HexArgb)));
        button->setProperty("current", current);
    }
    m_listError->setText(m_model->error().value_or(QString()));
    m_listError->setVisible(m_model->error().has_value());
}

// The empty text needs both no items and no running load, so it never shows beside "Loading…".
// With the vague filter, no items and no load it reads "No vague alerts." The list depends on the
// items alone, so rows already read stay visible while the next page loads.
void AlertCheckView::syncFooter()
{
    const bool empty = m_model->items().isEmpty() && !m_model->loading();
    if (empty) {
        m_empty->setText(m_model->filter() == AlertFilter::all
                             ? QStringLiteral("No alerts have been checked yet.")
                             : QStringLiteral("No ") + AlertFilterNames::rawValue(m_model->filter()).toLower() + QStringLiteral(" alerts."));
    }
    m_empty->setVisible(empty);
    m_listView->setVisible(!m_model->items().isEmpty());
    m_loadMore->setVisible(m_model->nextCursor().has_value());
    m_loading->setVisible(m_model->loading());
}

// `selected` points into the model's data and is used only within this call; it is null when there
// is no alert to show.
void AlertCheckView::syncDetail()
{
    const AlertAuditItem* selected = m_model->selected();
    if (!selected) {
        if (m_detail) {
            m_pane->removeWidget(m_detail);
            // Deleting the body clears the QPointer, so the next selection builds a new one
            // instead of using a dead pointer.
            delete m_detail.data();
        }
        m_pane->setCurrentWidget(m_prompt);
        return;
    }
    // An existing body is given the new item rather than rebuilt, so moving between alerts keeps
    // the same widget.
    if (m_detail) {
        m_detail->setItem(*selected);
    } else {
        m_detail = new AlertCheckDetailBody(*selected, m_model, m_detailOptions, m_pane);
        m_pane->addWidget(m_detail);
    }
    m_pane->setCurrentWidget(m_detail);
}

} // namespace tolvane
