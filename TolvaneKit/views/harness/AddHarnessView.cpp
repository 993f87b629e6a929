/*
 * Builds one scrolling page for adding and managing CLIs and keeps it in step with a
 * HarnessManageStore that it owns as a child object. Data flows one way: buttons, the refresh
 * shortcut and showing the page start store loads, and the store's change signals bring
 * refreshMessages, refreshRows and followIfRefreshing back to copy its state into the widgets.
 * Showing the page also lets a running server refresh be followed, and hiding it ends that. The
 * constructor must build every section before its closing calls to setTab, refreshMessages and
 * refreshRows, because these write to the widgets without null checks.
 */
#include "TolvaneKit/views/harness/AddHarnessView.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/views/clisignin/CLISignInText.h"
#include "TolvaneKit/views/harness/CLILookupModelPicker.h"
#include "TolvaneKit/views/harness/DefineHarnessFormView.h"
#include "TolvaneKit/views/harness/HarnessFormParts.h"
#include "TolvaneKit/views/harness/InstallFromListView.h"
#include "TolvaneKit/views/harness/ManageHarnessRow.h"

#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// Members are initialised in declaration order, so the store reads services.store before services
// is moved into m_services. Both must keep that order in the class, or the store would be built
// from a moved-from value.
AddHarnessView::AddHarnessView(APIClient client, HarnessManageStore::Changed changed, Services services, QWidget* parent)
    : QWidget(parent)
    , m_store(new HarnessManageStore(client, std::move(changed), services.store, this))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("add-harness"));
    setAccessibleName(QStringLiteral("Add or manage CLIs"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("add-harness-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, the resizable content has to fit the width of the page, so long
    // texts need to wrap.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);
    auto* content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("add-harness-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(16);
    m_scroll->setWidget(content);

    // 1. The last failure.
    QVBoxLayout* rows = nullptr;
    // Each section call points rows at its own box, so the lines that follow fill the section made
    // last. m_rowsBox is passed the same way for the CLI rows, but is kept because they change
    // later.
    m_errorSection = harnessui::section(QStringLiteral("add-harness-error"), QString(), QString(), &rows, content);
    QWidget* errorLine = harnessui::symbolLine(QStringLiteral("exclamationmark.triangle.fill"), QString(), QStringLiteral("add-harness-error-text"),
                                               ConsolePalette::danger, harnessui::subheadline(), rows->parentWidget());
    m_errorText = harnessui::symbolLineText(errorLine);
    harnessui::selectable(m_errorText);
    rows->addWidget(errorLine);
    m_browserText = harnessui::text(HarnessManageError::browserSessionText(), QStringLiteral("add-harness-browser-session"),
                                    ConsolePalette::muted, harnessui::caption(), rows->parentWidget());
    rows->addWidget(m_browserText);
    auto* errorButtons = new QHBoxLayout;
    m_openWeb = harnessui::button(QStringLiteral("Open CLI Connections on the web"), QStringLiteral("add-harness-open-web"), rows->parentWidget());
    connect(m_openWeb, &QPushButton::clicked, this, [this] {
        if (m_services.openWeb) m_services.openWeb();
    });
    errorButtons->addWidget(m_openWeb);
    m_retry = harnessui::button(QStringLiteral("Retry"), QStringLiteral("add-harness-retry"), rows->parentWidget());
    connect(m_retry, &QPushButton::clicked, this, [this] {
        // The task captures the store pointer rather than the view. A retry passes false to load,
        // as showing the page does; refreshDetection passes true to ask for a new detection.
        HarnessManageStore* store = m_store;
        OwnedTask::start(this, QStringLiteral("harness retry"), [store](CancellationToken) { return store->load(false); });
    });
    errorButtons->addWidget(m_retry);
    errorButtons->addStretch(1);
    rows->addLayout(errorButtons);
    column->addWidget(m_errorSection);

    // 2. The last success.
    m_noticeSection = harnessui::section(QStringLiteral("add-harness-notice"), QString(), QString(), &rows, content);
    QWidget* noticeLine = harnessui::symbolLine(QStringLiteral("checkmark.circle.fill"), QString(), QStringLiteral("add-harness-notice-text"),
                                                clisignin::kSignedInGreen, harnessui::subheadline(), rows->parentWidget());
    m_noticeText = harnessui::symbolLineText(noticeLine);
    harnessui::selectable(m_noticeText);
    rows->addWidget(noticeLine);
    column->addWidget(m_noticeSection);

    // 3. The model that researches CLI commands.
    m_lookup = new CLILookupModelPicker(client, m_services.store.errors, content);
    column->addWidget(m_lookup);

    // 4-5. The two ways of adding a CLI.
    QWidget* add = harnessui::section(QStringLiteral("add-harness-add"), QStringLiteral("Add a new CLI"), QString(), &rows, content);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_listTab = harnessui::button(QStringLiteral("From the list"), QStringLiteral("add-harness-tab-list"), rows->parentWidget());
    m_defineTab = harnessui::button(QStringLiteral("Define a new CLI"), QStringLiteral("add-harness-tab-define"), rows->parentWidget());
    auto* group = new QButtonGroup(this);
    for (QPushButton* b : {m_listTab, m_defineTab}) {
        b->setCheckable(true);
        group->addButton(b);
        segments->addWidget(b, 1);
    }
    group->setExclusive(true);
    connect(m_listTab, &QPushButton::clicked, this, [this] { setTab(Tab::list); });
    connect(m_defineTab, &QPushButton::clicked, this, [this] { setTab(Tab::define); });
    rows->addLayout(segments);
    column->addWidget(add);
    m_tabBox = new QVBoxLayout;
    m_tabBox->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_tabBox);

    // 6. Every CLI with its manage row.
    QWidget* manage = harnessui::section(
        QStringLiteral("add-harness-manage"), QStringLiteral("Manage CLIs"),
        QStringLiteral("Hidden CLIs leave New Session, Assign and the CLI list; their existing sessions still open. CLIs you added can be tested and removed."),
        &m_rowsBox, content);
    column->addWidget(manage);
    column->addStretch(1);

    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, &AddHarnessView::refreshDetection);

    connect(m_store, &HarnessManageStore::errorChanged, this, &AddHarnessView::refreshMessages);
    connect(m_store, &HarnessManageStore::noticeChanged, this, &AddHarnessView::refreshMessages);
    // Qt calls slots in the order they were connected, so the rows are up to date before following
    // starts or stops.
    connect(m_store, &HarnessManageStore::matrixChanged, this, &AddHarnessView::refreshRows);
    connect(m_store, &HarnessManageStore::matrixChanged, this, &AddHarnessView::followIfRefreshing);
    // The signals report later changes only, so what the store already holds is painted here once.
    // Following is left to showEvent, since the page is not visible yet.
    setTab(Tab::list);
    refreshMessages();
    refreshRows();
}

// The hash has no order of its own, so the rows are listed through m_rowOrder, which matches the
// screen.
QList<ManageHarnessRow*> AddHarnessView::rows() const
{
    QList<ManageHarnessRow*> out;
    for (const QString& id : m_rowOrder) out.append(m_rows.value(id));
    return out;
}

void AddHarnessView::setTab(Tab tab)
{
    // m_tab already reads list before anything is built, so the constructor's setTab(Tab::list)
    // would return early without this test. Afterwards a click on the current tab returns here and
    // keeps what was typed.
    const bool first = !m_install && !m_define;
    if (!first && tab == m_tab) return;
    m_tab = tab;
    // Keeps the buttons right when setTab is called from code. setChecked does not emit clicked,
    // so this does not call setTab again.
    m_listTab->setChecked(tab == Tab::list);
    m_defineTab->setChecked(tab == Tab::define);
    // Only the chosen tab exists: the other one goes with what was typed in it.
    delete m_install;
    // Cleared at once because installView, defineView and the first-call test read these pointers.
    // Deleting a widget also takes it out of m_tabBox.
    m_install = nullptr;
    delete m_define;
    m_define = nullptr;
    QWidget* content = m_scroll->widget();
    if (tab == Tab::list) {
        m_install = new InstallFromListView(m_store, content);
        m_tabBox->addWidget(m_install);
    } else {
        m_define = new DefineHarnessFormView(m_store, m_services.filePicker, content);
        m_tabBox->addWidget(m_define);
    }
}

void AddHarnessView::refreshMessages()
{
    const std::optional<HarnessManageError>& error = m_store->error();
    m_errorSection->setVisible(error.has_value());
    // Without an error the old texts stay in the hidden section; they are replaced before it is
    // next shown. The web button needs both an error that calls for a browser session and a
    // handler to run.
    if (error) {
        m_errorText->setText(error->message());
        m_errorText->setAccessibleName(error->message());
        m_browserText->setVisible(error->needsBrowserSession());
        m_openWeb->setVisible(error->needsBrowserSession() && bool(m_services.openWeb));
    }
    const std::optional<QString>& notice = m_store->notice();
    m_noticeSection->setVisible(notice.has_value());
    m_noticeText->setText(notice.value_or(QString()));
    m_noticeText->setAccessibleName(m_noticeText->text());
}

// Reuses the row widget of each CLI that is still listed, so its widget state survives a matrix
// change. With rows a, b, c and new profiles a, c, d, the loop takes a and c out of m_rows and
// creates d; b is left over and deleted, and the changed order lays out a, c, d.
void AddHarnessView::refreshRows()
{
    const QList<HarnessProfile> profiles = m_store->rows();
    QStringList order;
    QHash<QString, ManageHarnessRow*> kept;
    for (const HarnessProfile& p : profiles) {
        // A repeated id keeps its first profile. A second pass would find nothing left in m_rows
        // and create another widget for the same key.
        if (kept.contains(p.id)) continue;
        order.append(p.id);
        ManageHarnessRow* row = m_rows.take(p.id);
        if (row) row->setProfile(p);
        else row = new ManageHarnessRow(m_store, p, m_rowsBox->parentWidget());
        kept.insert(p.id, row);
    }
    // Whatever was not taken above is no longer listed. m_rows holds dangling pointers until the
    // next line replaces it.
    for (ManageHarnessRow* gone : std::as_const(m_rows)) delete gone;
    m_rows = kept;
    // A new or removed id always changes the order, so new rows do reach the layout here. When
    // only profile contents changed, the layout is left alone.
    if (order != m_rowOrder) {
        // addWidget appends, so all rows are taken out first and then added in the new order. For
        // a row just created the removal does nothing.
        for (const QString& id : order) m_rowsBox->removeWidget(m_rows.value(id));
        for (const QString& id : order) m_rowsBox->addWidget(m_rows.value(id));
        m_rowOrder = order;
    }
}

void AddHarnessView::followIfRefreshing()
{
    const bool refreshing = m_store->refreshing();
    // matrixChanged can arrive many times during one refresh; an unchanged state returns here, so
    // the running follow is not restarted. An empty m_followedState equals neither true nor false,
    // so a reset forces the next call through.
    if (m_followedState == refreshing) return;
    m_followedState = refreshing;
    if (m_follow) m_follow->cancel();
    m_follow.reset();
    // While hidden, the state is recorded but no follow starts; showEvent clears the record so
    // that the follow can begin then.
    if (!refreshing || !isVisible()) return;
    HarnessManageStore* store = m_store;
    CancellationToken token;
    // The same token goes to the store's follow and to the task, so cancelling m_follow reaches
    // both.
    m_follow = token;
    OwnedTask::start(this, QStringLiteral("harness follow"), [store, token](CancellationToken) { return store->followRefresh(token); },
                     token);
}

void AddHarnessView::refreshDetection()
{
    HarnessManageStore* store = m_store;
    OwnedTask::start(this, QStringLiteral("harness detection"), [store](CancellationToken) { return store->load(true); });
}

void AddHarnessView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing again replaces a load still running from the last showing, so two of these do not
    // overlap.
    if (m_appear) m_appear->cancel();
    HarnessManageStore* store = m_store;
    m_appear = OwnedTask::start(this, QStringLiteral("harness load"), [store](CancellationToken) { return store->load(false); });
    // Forgets the state seen before, so a refresh that is already running is picked up without
    // waiting for matrixChanged.
    m_followedState.reset();
    followIfRefreshing();
}

// Ends the follow but leaves the load in m_appear running; the next showEvent cancels it if
// needed.
void AddHarnessView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_follow) m_follow->cancel();
    m_follow.reset();
    m_followedState.reset();
}

} // namespace tolvane
