/*
 * Builds the inbox's widgets once and redraws them from the store's state. Clicks start store
 * tasks or toggle a group, and the store's `changed` signal leads back to refresh(), which picks
 * the status line and the apps or groups layout and hands a new row list to the model. Both
 * constructors must set the store and clock before build(), whose last step already reads them.
 * Showing the view starts a load, and hiding, showing again or destroying the view cancels it
 * through the token in `m_appearance`.
 */
#include "TolvaneKit/views/errorinbox/ErrorInboxView.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/components/errorinbox/ErrorInboxRowDelegate.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/models/errorinbox/ErrorInboxWords.h"
#include "TolvaneKit/networking/errorinbox/ErrorInboxClient.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/errorinbox/ErrorInboxStore.h"
#include "TolvaneKit/views/errorinbox/ErrorInboxListModel.h"

#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// The returned function holds the bare pointer, so `outbox` has to outlive every report made
// through it.
std::function<QCoro::Task<void>(QString)> ErrorInboxView::outboxReport(ErrorOutbox* outbox)
{
    return [outbox](QString detail) -> QCoro::Task<void> {
        // `outbox` is read before the first suspension. A lambda's captures live in the lambda
        // object, not in the coroutine's frame, so a use after the co_await would need that object
        // to be still alive; `detail` is a by-value parameter and does live in the frame.
        auto reporting = outbox->report(QStringLiteral("errors_view_error"), AppLogBuild::current(), detail);
        co_await std::move(reporting);
    };
}

// The store is created as a child of the view and goes with it. The clock is kept by reference and
// must outlive the view.
ErrorInboxView::ErrorInboxView(const AppContext& context, APIClient client, QWidget* parent)
    : QWidget(parent)
    , m_store(new ErrorInboxStore(std::make_shared<ErrorInboxClient>(std::move(client)), outboxReport(&context.errors()), this))
    , m_clock(context.clock())
{
    build();
}

ErrorInboxView::ErrorInboxView(ErrorInboxStore* store, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_clock(clock)
{
    // A store that already has a parent stays with it and must outlive the view's use of it; one
    // without a parent is adopted and deleted with the view.
    if (!m_store->parent()) m_store->setParent(this);
    build();
}

ErrorInboxView::~ErrorInboxView()
{
    // Empty when the view was never shown or has been hidden since, as hideEvent() resets the
    // token.
    if (m_appearance) m_appearance->cancel();
}

// Called once, from either constructor. The order of the addWidget() calls is the order on screen,
// from top to bottom.
void ErrorInboxView::build()
{
    setObjectName(QStringLiteral("errors-view"));
    setWindowTitle(QStringLiteral("Errors"));
    setAutoFillBackground(true);
    // The auto-filled background is painted with the palette's Window role, so the sheet colour
    // has to be put there.
    Appearance::follow(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, RedesignPalette::sheet.resolve(this));
        setPalette(p);
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* help = new DesignLabel(ErrorInboxWords::help(), DesignFont::footnote(), RedesignPalette::muted, this);
    help->setWordWrap(true);
    help->setObjectName(QStringLiteral("errors-help"));
    column->addWidget(help);

    auto* refreshButton = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Refresh"), this);
    refreshButton->setSymbol(QStringLiteral("arrow.clockwise"));
    refreshButton->setObjectName(QStringLiteral("errors-refresh"));
    refreshButton->setAccessibleName(QStringLiteral("Refresh"));
    m_refresh = refreshButton;
    column->addWidget(refreshButton, 0, Qt::AlignLeft);
    connect(refreshButton, &QAbstractButton::clicked, this, [this] {
        // The task's function captures the store pointer alone, so it doesn't reach through the
        // view when it runs.
        ErrorInboxStore* store = m_store;
        OwnedTask::start(this, QStringLiteral("error inbox refresh"),
                         [store](CancellationToken token) { return store->load(token); });
    });

    m_status = new DesignLabel(QString(), DesignFont::footnote(), RedesignPalette::muted, this);
    m_status->setObjectName(QStringLiteral("errors-status"));
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    m_back = new QPushButton(ErrorInboxWords::back(), this);
    m_back->setObjectName(QStringLiteral("errors-back"));
    m_back->setAccessibleName(ErrorInboxWords::back());
    m_back->setFlat(true);
    m_back->setMinimumHeight(44);
    m_back->setFont(DesignFont::system(12));
    m_back->setCursor(Qt::PointingHandCursor);
    Appearance::follow(m_back, [b = m_back] {
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, RedesignPalette::accent.resolve(b));
        b->setPalette(p);
    });
    column->addWidget(m_back, 0, Qt::AlignLeft);
    connect(m_back, &QPushButton::clicked, this, [this] {
        ErrorInboxStore* store = m_store;
        OwnedTask::start(this, QStringLiteral("error inbox back"), [store](CancellationToken token) { return store->showApps(token); });
    });

    m_header = new DesignLabel(QString(), DesignFont::headline(), RedesignPalette::text, this);
    m_header->setObjectName(QStringLiteral("errors-header"));
    column->addWidget(m_header);
    m_empty = new DesignLabel(QString(), DesignFont::footnote(), RedesignPalette::muted, this);
    m_empty->setObjectName(QStringLiteral("errors-empty"));
    column->addWidget(m_empty);

    m_model = new ErrorInboxListModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("errors-list"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ErrorInboxRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are neither selected nor focused. The list still emits `clicked`, which is all that
    // activate() needs.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    // The viewport has a background of its own; without this and the style sheet it could cover
    // the view's sheet colour.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->setMouseTracking(true);
    // The only stretch in the column: the list takes the height that the lines above leave, also
    // when some of them are hidden.
    column->addWidget(m_list, 1);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { activate(index.row()); });

    connect(m_store, &ErrorInboxStore::changed, this, &ErrorInboxView::refresh);
    // A store passed in ready may hold data already and need not signal again, so the first fill
    // can't wait for `changed`.
    refresh();
}

// Sets everything that depends on the store anew, so it can run after any change. An error wins
// over loading: it stays visible during a retry while the store still holds it. A reload after the
// first load shows no "Loading…", only the disabled Refresh button.
void ErrorInboxView::refresh()
{
    const ErrorInboxStore& s = *m_store;
    m_refresh->setEnabled(!s.loading());
    if (s.error()) {
        m_status->setText(*s.error());
        m_status->setColor(RedesignPalette::danger);
        m_status->show();
    } else if (s.loading() && !s.loadedOnce()) {
        m_status->setText(QStringLiteral("Loading…"));
        m_status->setColor(RedesignPalette::muted);
        m_status->show();
    } else {
        m_status->clear();
        m_status->hide();
    }
    QList<ErrorInboxRow> rows;
    // Read once, so that all rows of this pass are timed against the same moment.
    const QDateTime now = m_clock.now();
    if (s.screen().isApps()) {
        m_back->hide();
        m_header->hide();
        // An empty list means "no apps" only after a load without an error; before that it just
        // isn't known yet.
        const bool empty = s.loadedOnce() && !s.error() && s.apps().isEmpty();
        m_empty->setText(ErrorInboxWords::noApps());
        m_empty->setVisible(empty);
        for (const ErrorInboxApp& app : s.apps()) rows.append(ErrorInboxRow{ErrorInboxRow::Kind::app, app, {}, {}, false});
    } else {
        // Read unchecked: a screen other than the apps screen must name its app.
        const QString app = *s.screen().app;
        m_back->show();
        // Groups that are absent and groups that are empty differ: absent hides both the header
        // and the empty line, an empty list shows both.
        const bool has = s.groups().has_value();
        m_header->setVisible(has);
        m_empty->setVisible(has && s.groups()->groups.isEmpty());
        if (has) {
            m_header->setText(ErrorInboxWords::header(app, s.groups()->counts));
            m_empty->setText(ErrorInboxWords::noGroups(app));
            for (const ErrorInboxGroup& g : s.groups()->groups)
                rows.append(ErrorInboxRow{ErrorInboxRow::Kind::group, {}, g, ErrorInboxWords::meta(g, now),
                                          s.expanded().contains(g.groupId)});
        }
    }
    m_model->setRows(std::move(rows));
    // setRows() reports only the changed rows; this lays out all of them again, so positions
    // follow when a row opens or closes.
    m_list->doItemsLayout();
}

void ErrorInboxView::activate(int row)
{
    // Covers the -1 of an invalid index as well as a row beyond the current list.
    if (row < 0 || row >= m_model->rows().size()) return;
    // A copy, not a reference: a `changed` emitted during the store call would run refresh(),
    // which replaces the model's rows while this one is still in use.
    const ErrorInboxRow r = m_model->rows().at(row);
    ErrorInboxStore* store = m_store;
    if (r.kind == ErrorInboxRow::Kind::group) {
        store->toggle(r.group.groupId);
        return;
    }
    const QString app = r.app.app;
    OwnedTask::start(this, QStringLiteral("error inbox open app"),
                     [store, app](CancellationToken token) { return store->openApp(app, token); });
}

void ErrorInboxView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A second show without a hide between cancels the earlier load, so `m_appearance` stands for
    // the latest showing only. The Refresh, back and open-app tasks aren't held there, so hiding
    // doesn't cancel them through it.
    if (m_appearance) m_appearance->cancel();
    ErrorInboxStore* store = m_store;
    m_appearance = OwnedTask::start(this, QStringLiteral("error inbox load"),
                                    [store](CancellationToken token) { return store->load(token); });
}

void ErrorInboxView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_appearance) m_appearance->cancel();
    m_appearance.reset();
}

} // namespace tolvane
