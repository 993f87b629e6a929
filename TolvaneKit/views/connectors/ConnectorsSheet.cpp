/*
 * Shows the Google and MCP connectors in one filterable list and stacks a detail page on top when
 * a row is opened. The sheet owns both stores; their changes reach it through
 * ConnectorsStore::changed, which scheduleSync() gathers into one sync() on a later turn of the
 * event loop. sync() copies the rows into m_googleRows and m_mcpRows before handing them to the
 * list, whose callbacks sections() and sectionTop() read those copies. Each model reset then runs
 * placeGoogleRows(), which lays real widgets over the Google entries. The list is refreshed when
 * the sheet is shown and when the last detail page is popped.
 */
#include "TolvaneKit/views/connectors/ConnectorsSheet.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/components/filterable/FilterableRowsView.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"
#include "TolvaneKit/stores/connectors/ConnectorsStore.h"
#include "TolvaneKit/views/connections/ConnectionsViewParts.h"
#include "TolvaneKit/views/connections/GoogleClientSection.h"
#include "TolvaneKit/views/connectors/ConnectorListDelegate.h"
#include "TolvaneKit/views/connectors/ConnectorToolsDetailView.h"
#include "TolvaneKit/views/connectors/GoogleConnectorRow.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// Blocks sit inside the list, whose style sheet reaches their labels: the
/// colour is set the same way.
void connectorsTint(QLabel* label, const DynamicColor& color)
{
    // All four parts are written as numbers from 0 to 255, so an opaque red becomes "color:
    // rgba(255, 0, 0, 255);".
    const QColor c = color.resolve(label);
    label->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
}

SymbolLabel* connectorsFailureLine(const QString& id, const QString& text, QWidget* parent)
{
    SymbolLabel* line = ConnectionsViewParts::failureLine(id, parent);
    line->setText(text);
    // The accessible name is set to the whole message, so a screen reader gets the failure text
    // from the line itself.
    line->setAccessibleName(text);
    connectorsTint(line->label(), ConsolePalette::danger);
    line->show();
    return line;
}

/// A failure line with a secondary Retry beside it.
QWidget* connectorsRetryRow(const QString& id, const QString& text, std::function<void()> retry)
{
    // Created without a parent, so the caller must place it in a layout or view that takes it
    // over. The id names the row and is extended for its parts: "connectors-mcp" would give
    // "connectors-mcp-text" and "connectors-mcp-retry".
    auto* row = new QWidget;
    row->setObjectName(id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 4, 16, 4);
    layout->setSpacing(8);
    layout->addWidget(connectorsFailureLine(id + QStringLiteral("-text"), text, row), 1);
    TNPillButton* button = ConnectionsViewParts::pill(TNPillButton::Kind::secondary, QStringLiteral("Retry"),
                                                      QStringLiteral("arrow.clockwise"), id + QStringLiteral("-retry"), row);
    // With the row as context, the connection ends together with the row. The callback must guard
    // what it captures itself, as sectionTop() does with a QPointer.
    QObject::connect(button, &QAbstractButton::clicked, row, std::move(retry));
    layout->addWidget(button);
    return row;
}

QWidget* connectorsFailure(const QString& id, const QString& text)
{
    // Unlike the retry row, the id goes to the line and the outer widget stays unnamed, so a
    // lookup by id finds the text directly.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 4, 16, 4);
    layout->addWidget(connectorsFailureLine(id, text, row), 1);
    return row;
}

QWidget* connectorsNote(const QString& id, const QString& text, bool spinner)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 4, 16, 4);
    layout->setSpacing(10);
    // The flag chooses the font as well as the bar: a loading note uses the footnote font, a plain
    // note the 11-point one.
    if (spinner) {
        auto* bar = new QProgressBar(row);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedWidth(40);
        layout->addWidget(bar);
    }
    QLabel* label = ConnectionsViewParts::text(text, spinner ? DesignFont::footnote() : DesignFont::system(11), SystemColors::secondary, row);
    label->setObjectName(id);
    connectorsTint(label, SystemColors::secondary);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

// The services parameter is moved from first, so the stores read errors and webAuth from
// m_services. m_store is given a plain pointer to m_connections, which therefore has to be
// constructed before it and outlive it.
ConnectorsSheet::ConnectorsSheet(APIClient client, Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_connections(std::make_unique<ConnectionsStore>(client, m_services.errors, m_services.webAuth))
    , m_store(std::make_unique<ConnectorsStore>(client, m_connections.get(), m_services.errors))
{
    setObjectName(QStringLiteral("connectors-sheet-content"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 12, 16, 8);
    TNPillButton* done = ConnectionsViewParts::pill(TNPillButton::Kind::secondary, QStringLiteral("Done"), QString(),
                                                    QStringLiteral("connectors-done"), this);
    done->setCompact(true);
    connect(done, &QAbstractButton::clicked, this, &ConnectorsSheet::dismissRequested);
    bar->addWidget(done);
    bar->addStretch(1);
    QLabel* title = ConnectionsViewParts::text(QStringLiteral("Connectors"), DesignFont::headline(), ConsolePalette::text, this);
    title->setObjectName(QStringLiteral("connectors-title"));
    title->setAccessibleName(QStringLiteral("Connectors"));
    bar->addWidget(title);
    bar->addStretch(1);
    TNPillButton* refresh = ConnectionsViewParts::pill(TNPillButton::Kind::secondary, QStringLiteral("Refresh"),
                                                       QStringLiteral("arrow.clockwise"), QStringLiteral("connectors-refresh"), this);
    refresh->setCompact(true);
    connect(refresh, &QAbstractButton::clicked, this, [this] { m_store->refresh(); });
    bar->addWidget(refresh);
    column->addLayout(bar);

    m_stack = new QStackedWidget(this);
    // The list must be the first page: depth() counts the pages above it, and popDetails() relies
    // on it being left at the bottom.
    m_stack->addWidget(buildList());
    column->addWidget(m_stack, 1);

    connect(m_store.get(), &ConnectorsStore::changed, this, &ConnectorsSheet::scheduleSync);
    // The first fill is direct, so the list has its rows before the sheet is shown; later changes
    // go through scheduleSync().
    sync();
}

ConnectorsSheet::~ConnectorsSheet()
{
    // The views read the stores: they go first.
    delete m_stack;
    // depth() tests this pointer and reports 0 once it is null.
    m_stack = nullptr;
}

// Returns the page and, along the way, sets m_list and m_clientHolder, which sync() uses without a
// null test. It must therefore run before the first sync().
QWidget* ConnectorsSheet::buildList()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* intro = ConnectionsViewParts::text(
        QStringLiteral("Connect Google Workspace apps or inspect your external MCP servers. Tap any connector to view the tools "
                       "available to your chat sessions."),
        DesignFont::footnote(), SystemColors::secondary, page);
    intro->setObjectName(QStringLiteral("connectors-intro"));
    intro->setContentsMargins(16, 0, 16, 0);
    column->addWidget(intro);
    m_clientHolder = new QWidget(page);
    auto* holder = new QVBoxLayout(m_clientHolder);
    holder->setContentsMargins(16, 0, 16, 0);
    m_clientHolder->hide();
    column->addWidget(m_clientHolder);

    FilterableListContainer<ConnectorItem>::Options o;
    o.prompt = QStringLiteral("Filter connectors");
    o.searchAccessibilityIdentifier = QStringLiteral("connectors-search");
    o.autoFocusOnDesktop = true;
    o.emptyMessage = QStringLiteral("No matches");
    o.compactSearch = true;
    o.listStyle = FilterableListStyle::groupedList;
    // Goes with sections(), which keeps both sections when there is no query: an empty section
    // still needs its place for the loading, failure or "none registered" line.
    o.showsEmptySectionsWhenNotFiltering = true;
    // A click on an MCP row opens it; the Google rows take their own clicks.
    o.wrapRowInButton = true;
    o.usePlainRowButtonStyle = true;
    o.showsHoverHighlight = false;
    o.showsDivider = true;
    o.sectionHeaderFont = DesignFont::system(10, QFont::DemiBold);
    o.sectionHeaderColor = SystemColors::secondary.resolve(page);
    o.sectionHeaderTopPadding = 12;
    if (m_services.recorder) o.recorder = *m_services.recorder;
    // The builder reads the two member lists and not the items given to setItems(), so sync() has
    // to assign the members first.
    o.sectionsBuilder = [this](const QString& query) { return sections(m_googleRows, m_mcpRows, query); };
    o.sectionTopContent = [this](const Section& section) { return sectionTop(section); };
    o.rowAccessibilityIdentifier = [](const ConnectorItem& item) { return QStringLiteral("connector-row-") + item.id; };
    o.onPick = [this](const ConnectorItem& item) { openConnector(item); };
    o.row = [](const ConnectorItem& item, bool) {
        FilterableRowContent row;
        row.title = item.title;
        row.subtitle = item.subtitle;
        row.accessibleValue = ConnectorItem::countText(item.toolCount);
        return row;
    };
    m_list = new FilterableListContainer<ConnectorItem>(std::move(o), page);
    m_list->setObjectName(QStringLiteral("connectors-list"));
    QAbstractItemView* view = m_list->body()->view();
    FilterableListContainer<ConnectorItem>* list = m_list;
    // The new delegate gets the view's previous one to work with, plus a lookup from item index to
    // connector. An index outside the flat list gives null. The pointer leads into that list, so
    // it must not be kept past a change of items.
    view->setItemDelegate(new ConnectorListDelegate(view->itemDelegate(), [list](qsizetype i) -> const ConnectorItem* {
        const QList<ConnectorItem>& flat = list->flatItems();
        return i >= 0 && i < flat.size() ? &flat.at(i) : nullptr;
    }, view));
    // A view drops its index widgets when its model resets, which also happens outside sync(), so
    // the Google rows are put back from this signal.
    connect(m_list->body()->model(), &QAbstractItemModel::modelReset, this, &ConnectorsSheet::placeGoogleRows);
    column->addWidget(m_list, 1);
    return page;
}

QStringList ConnectorsSheet::googleFields(const ConnectorItem& item)
{
    // Google rows can also be found by the connected account's address; a connector without one
    // adds an empty field.
    return {item.title, item.subtitle, item.id, item.accountEmail.value_or(QString())};
}

QStringList ConnectorsSheet::mcpFields(const ConnectorItem& item) { return {item.title, item.subtitle, item.id}; }

QList<ConnectorsSheet::Section> ConnectorsSheet::sections(const QList<ConnectorItem>& google, const QList<ConnectorItem>& mcp,
                                                         const QString& query)
{
    // A query of blanks only counts as no query, so both sections stay, even when empty.
    const bool filtering = !query.trimmed().isEmpty();
    const QList<ConnectorItem> keptGoogle = FilterableSearch::filter(google, query, googleFields);
    const QList<ConnectorItem> keptMCP = FilterableSearch::filter(mcp, query, mcpFields);
    QList<Section> out;
    // While filtering, a section without matches is left out. If "calendar" matches one Google row
    // and no MCP row, the result is the Google section alone; with an empty query it is Google,
    // then MCP.
    if (!filtering || !keptGoogle.isEmpty()) out.append(Section{QStringLiteral("google"), QStringLiteral("Google"), keptGoogle, false});
    if (!filtering || !keptMCP.isEmpty())
        out.append(Section{QStringLiteral("mcp"), QStringLiteral("External MCP servers"), keptMCP, false});
    return out;
}

QWidget* ConnectorsSheet::sectionTop(const Section& section)
{
    const ConnectionsStore& connections = m_store->connectionsStore();
    // The Retry callbacks sit in widgets handed to the list, so they hold the store weakly and do
    // nothing once it is gone.
    QPointer<ConnectorsStore> store = m_store.get();
    if (section.id == QLatin1String("google")) {
        QList<QWidget*> parts;
        // The three Google failures are independent and can appear together, in this order:
        // status, connect, tool catalog. Each Retry asks only for its own part: the status one
        // refreshes the store, the catalog one reloads the catalog.
        if (connections.error())
            parts.append(connectorsRetryRow(QStringLiteral("connectors-google-status-error"),
                                            QStringLiteral("Could not load Google connection status: ") + *connections.error(), [store] {
                                                if (store) store->refresh();
                                            }));
        if (connections.connectError() && !connections.connectError()->isEmpty())
            parts.append(connectorsFailure(QStringLiteral("connectors-google-error"), *connections.connectError()));
        if (m_store->googleToolsError())
            parts.append(connectorsRetryRow(QStringLiteral("connectors-google-catalog-error"),
                                            QStringLiteral("Could not load Google tool catalog: ") + *m_store->googleToolsError(), [store] {
                                                if (store) store->refreshGoogleToolsCatalog();
                                            }));
        // Null means nothing is placed above the rows. A single part is returned as it is, and
        // only several parts are wrapped in a block, whose layout becomes their parent.
        if (parts.isEmpty()) return nullptr;
        if (parts.size() == 1) return parts.first();
        auto* block = new QWidget;
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (QWidget* part : parts) column->addWidget(part);
        return block;
    }
    if (section.id == QLatin1String("mcp")) {
        // The spinner is for the first load only. Once the servers have been loaded, a reload
        // leaves the section without it.
        if (m_store->loading() && !m_store->loaded())
            return connectorsNote(QStringLiteral("connectors-mcp-loading"), QStringLiteral("Loading MCP servers…"), true);
        if (m_store->error())
            return connectorsFailure(QStringLiteral("connectors-mcp-error"), QStringLiteral("Could not load MCP servers: ") + *m_store->error());
        // Checked after loading and error, so the note does not claim there are no servers while
        // that is still unknown. It looks at all the rows, not at the filtered ones in the
        // section.
        if (m_mcpRows.isEmpty())
            return connectorsNote(QStringLiteral("connectors-mcp-empty"), QStringLiteral("No external MCP servers registered yet."), false);
    }
    return nullptr;
}

void ConnectorsSheet::placeGoogleRows()
{
    QAbstractItemView* view = m_list->body()->view();
    FilterableRowsModel* model = m_list->body()->model();
    const QList<ConnectorItem>& flat = m_list->flatItems();
    for (int row = 0; row < model->rowCount(); ++row) {
        // The row counts every entry of the model, while entry.index counts positions in
        // flatItems(), so the two must not be swapped. Entries of other kinds are skipped.
        const FilterableRowsModel::Entry entry = model->entryAt(row);
        if (entry.kind != FilterableRowsModel::Kind::item || entry.index < 0 || entry.index >= flat.size()) continue;
        const ConnectorItem& item = flat.at(entry.index);
        if (item.kind != ConnectorItem::Kind::google) continue;
        // A row built for the same connector and store state is placed again.
        QPointer<GoogleConnectorRow>& cached = m_googleRowWidgets[item.id];
        if (cached && (cached->connector() != item || cached->builtFor() != GoogleConnectorRow::stateOf(*m_store))) {
            // deleteLater() leaves the QPointer set until the event loop runs, so it is cleared by
            // hand to make the next test build a new widget.
            cached->deleteLater();
            cached = nullptr;
        }
        if (!cached) {
            cached = new GoogleConnectorRow(item, m_store.get());
            // The connector is captured by value, since the reference points into the flat list.
            // The copy stays right because a widget whose connector differs is replaced above.
            connect(cached, &GoogleConnectorRow::selected, this, [this, item] { openConnector(item); });
        }
        view->setIndexWidget(model->index(row), cached);
        cached->show();
    }
}

QList<GoogleConnectorRow*> ConnectorsSheet::googleRows() const
{
    QList<GoogleConnectorRow*> out;
    QAbstractItemView* view = m_list->body()->view();
    FilterableRowsModel* model = m_list->body()->model();
    // Asks the view and not the cache, so the result holds the rows now placed, in list order,
    // without those filtered out.
    for (int row = 0; row < model->rowCount(); ++row)
        if (auto* widget = qobject_cast<GoogleConnectorRow*>(view->indexWidget(model->index(row)))) out.append(widget);
    return out;
}

void ConnectorsSheet::scheduleSync()
{
    // Further changes before the timer fires are covered by the pending sync(), so three signals
    // in a row cost one rebuild.
    if (m_syncPending) return;
    m_syncPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before sync(), so a change raised while it runs schedules another pass and is
        // not lost.
        m_syncPending = false;
        sync();
    });
}

void ConnectorsSheet::sync()
{
    m_googleRows = m_store->googleConnectors();
    m_mcpRows = m_store->mcpConnectors();
    // Google comes first, in the same order as sections(). The members above must be current by
    // now, because the list's callbacks read them.
    m_list->setItems(m_googleRows + m_mcpRows);
    const bool needsClient = m_store->showsClientSetupCard();
    // Created on first need and kept afterwards; later passes only change the visibility of its
    // holder.
    if (needsClient && !m_client) {
        m_client = new GoogleClientSection(&m_store->connectionsStore(), m_services.opener, m_services.clipboard, m_clientHolder);
        m_clientHolder->layout()->addWidget(m_client);
    }
    m_clientHolder->setVisible(needsClient);
}

void ConnectorsSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // With a detail page on top the refresh is left to popDetails(), which does it on the way back
    // to the list.
    if (depth() == 0) m_store->refresh();
}

void ConnectorsSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), RedesignPalette::sheet.resolve(this));
}

// With the list alone the count is 1 and the depth 0; each open detail page adds one.
int ConnectorsSheet::depth() const { return m_stack ? m_stack->count() - 1 : 0; }

ConnectorToolsDetailView* ConnectorsSheet::openDetails() const
{
    if (depth() == 0) return nullptr;
    return qobject_cast<ConnectorToolsDetailView*>(m_stack->widget(m_stack->count() - 1));
}

void ConnectorsSheet::openConnector(const ConnectorItem& item)
{
    // The initialiser follows the member order of Services: clipboard, then opener.
    ConnectorToolsDetailView::Services services{m_services.clipboard, m_services.opener};
    auto* details = new ConnectorToolsDetailView(item, m_store.get(), services, m_stack);
    connect(details, &ConnectorToolsDetailView::back, this, &ConnectorsSheet::popDetails);
    // Pages are added at the end, and openDetails() takes the last one as the top, so the page on
    // screen and the last page are the same.
    m_stack->addWidget(details);
    m_stack->setCurrentWidget(details);
}

void ConnectorsSheet::popDetails()
{
    ConnectorToolsDetailView* top = openDetails();
    if (!top) return;
    // removeWidget() takes the page out of the stack without deleting it. Since this runs from the
    // page's own back signal, the deletion has to wait until that call has returned.
    m_stack->removeWidget(top);
    top->deleteLater();
    // Shows the page that was beneath, which is the list or an earlier detail page.
    m_stack->setCurrentIndex(m_stack->count() - 1);
    // The list is on screen again.
    if (depth() == 0) m_store->refresh();
}

SheetWindow* ConnectorsSheet::present(APIClient client, Services services, QWidget* window)
{
    auto* sheet = new ConnectorsSheet(std::move(client), std::move(services));
    auto* dialog = new SheetWindow(sheet, window);
    dialog->setObjectName(QStringLiteral("connectors-sheet"));
    // Closing the dialog deletes it, so the caller must not keep the returned pointer beyond that.
    // Done takes the same way, through dismissRequested.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumSize(kMinimumWidth, kMinimumHeight);
    connect(sheet, &ConnectorsSheet::dismissRequested, dialog, &QDialog::close);
    dialog->resize(580, 620);
    dialog->present();
    dialog->resize(580, 620);
    return dialog;
}

} // namespace tolvane
