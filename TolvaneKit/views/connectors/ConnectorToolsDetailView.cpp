/*
 * Builds the page for one connector once, in the constructor, then refreshes it in sync(), which
 * runs at the end of construction and on each ConnectorsStore::changed. sync() takes a fresh row
 * from liveConnector(), derives the visibility of the Google controls from the ConnectionsStore,
 * and picks one face from isLoadingTools(), toolsError() and the tool list. The Connect and Retry
 * handlers only call the store and leave the widgets to sync(). The store is held weakly: without
 * it the page falls back on the connector it was given.
 */
#include "TolvaneKit/views/connectors/ConnectorToolsDetailView.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"
#include "TolvaneKit/stores/connectors/ConnectorsStore.h"
#include "TolvaneKit/views/connections/ConnectionsViewParts.h"
#include "TolvaneKit/views/connections/GoogleClientSection.h"
#include "TolvaneKit/views/connectors/ConnectorRowLook.h"
#include "TolvaneKit/views/connectors/ConnectorToolDelegate.h"
#include "TolvaneKit/views/connectors/ConnectorToolModel.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// The header's 36-point tile.
class ConnectorDetailTile final : public QWidget {
public:
    explicit ConnectorDetailTile(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(36, 36);
    }
    void setItem(const ConnectorItem& item)
    {
        // sync() passes the row on each store change, so an equal item skips the repaint.
        if (item == m_item) return;
        m_item = item;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        ConnectorRowLook::paintTile(painter, QRectF(rect()), m_item, 18, 10, this);
    }

private:
    ConnectorItem m_item;
};

void setDetailColor(QLabel* label, const DynamicColor& color)
{
    // Starting from the label's own palette changes the text colour alone. The colour is resolved
    // against the label at the time of the call, and sync() calls this again on every pass.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color.resolve(label));
    label->setPalette(p);
}

} // namespace

ConnectorToolsDetailView::ConnectorToolsDetailView(ConnectorItem connector, ConnectorsStore* store, Services services,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_connector(std::move(connector))
    , m_store(store)
    , m_services(services)
{
    // Uses the member because the parameter has already been moved from. The name comes from the
    // connector's id, so it holds while title and subtitle follow the store.
    setObjectName(QStringLiteral("connector-tools-") + m_connector.id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    TNPillButton* back = ConnectionsViewParts::pill(TNPillButton::Kind::secondary, QStringLiteral("Connectors"),
                                                    QStringLiteral("chevron.left"), QStringLiteral("connector-detail-back"), this);
    back->setCompact(true);
    connect(back, &QAbstractButton::clicked, this, &ConnectorToolsDetailView::back);
    column->addWidget(back, 0, Qt::AlignLeft);

    // The header row.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* tile = new ConnectorDetailTile(this);
    m_tile = tile;
    header->addWidget(tile, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = ConnectionsViewParts::text(QString(), DesignFont::headline(), ConsolePalette::text, this);
    m_title->setObjectName(QStringLiteral("connector-detail-title"));
    texts->addWidget(m_title);
    m_subtitle = ConnectionsViewParts::text(QString(), DesignFont::system(11), ConsolePalette::muted, this);
    m_subtitle->setObjectName(QStringLiteral("connector-detail-subtitle"));
    texts->addWidget(m_subtitle);
    header->addLayout(texts, 1);
    m_connect = ConnectionsViewParts::pill(TNPillButton::Kind::primary, QStringLiteral("Connect"), QStringLiteral("link.badge.plus"),
                                           QStringLiteral("connector-detail-connect"), this);
    connect(m_connect, &QAbstractButton::clicked, this, [this] {
        // The button's disabled state dates from the last sync(), so connecting() is asked again
        // at the click. The service key is also read now, from the current row.
        if (m_store && !m_store->connectionsStore().connecting()) m_store->connectGoogle(liveConnector().serviceKey);
    });
    header->addWidget(m_connect, 0, Qt::AlignVCenter);
    m_addClientFirst = ConnectionsViewParts::pill(TNPillButton::Kind::secondary, QStringLiteral("Add the client first"),
                                                  QStringLiteral("lock.fill"), QStringLiteral("connector-detail-add-client-first"), this);
    // Nothing enables this button later: it is a hint in the place of Connect, and sync() only
    // shows or hides it.
    m_addClientFirst->setEnabled(false);
    header->addWidget(m_addClientFirst, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // The Google status failure with its Retry, and a failed connect.
    m_statusErrorRow = new QWidget(this);
    m_statusErrorRow->setObjectName(QStringLiteral("connector-detail-status-error"));
    auto* statusRow = new QHBoxLayout(m_statusErrorRow);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(8);
    m_statusError = ConnectionsViewParts::failureLine(QStringLiteral("connector-detail-status-error-text"), m_statusErrorRow);
    // sync() hides and shows the whole row, Retry included, so the line inside it stays shown.
    m_statusError->show();
    statusRow->addWidget(m_statusError, 1);
    TNPillButton* statusRetry = ConnectionsViewParts::pill(TNPillButton::Kind::secondary, QStringLiteral("Retry"), QString(),
                                                           QStringLiteral("connector-detail-status-retry"), m_statusErrorRow);
    connect(statusRetry, &QAbstractButton::clicked, this, [this] {
        if (m_store) m_store->refresh();
    });
    statusRow->addWidget(statusRetry);
    column->addWidget(m_statusErrorRow);
    m_connectError = ConnectionsViewParts::failureLine(QStringLiteral("connector-detail-connect-error"), this);
    column->addWidget(m_connectError);

    // Starts empty and holds the place between the connect failure and the tools, so the client
    // section can be created later without disturbing the column.
    m_clientHolder = new QWidget(this);
    auto* clientColumn = new QVBoxLayout(m_clientHolder);
    clientColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_clientHolder);

    // The tools.
    m_toolsHeader = ConnectionsViewParts::text(QString(), DesignFont::system(10, QFont::DemiBold), SystemColors::secondary, this);
    m_toolsHeader->setObjectName(QStringLiteral("connector-tools-header"));
    column->addWidget(m_toolsHeader);
    m_faces = new QStackedWidget(this);
    auto* loading = new QWidget(m_faces);
    auto* loadingRow = new QHBoxLayout(loading);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    loadingRow->setSpacing(10);
    auto* spinner = new QProgressBar(loading);
    // An equal minimum and maximum turn the bar into a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(48);
    loadingRow->addWidget(spinner, 0, Qt::AlignTop);
    QLabel* loadingText = ConnectionsViewParts::text(QStringLiteral("Loading tools…"), DesignFont::footnote(), SystemColors::secondary, loading);
    loadingText->setObjectName(QStringLiteral("connector-tools-loading"));
    loadingRow->addWidget(loadingText, 1, Qt::AlignTop);
    // The pages must be added in the order of Face, because sync() casts the face to a page index:
    // loading is 0, failed 1, listed 2 and empty 3. A page inserted between them needs the enum
    // changed with it.
    m_faces->addWidget(loading);

    auto* failed = new QWidget(m_faces);
    auto* failedRow = new QHBoxLayout(failed);
    failedRow->setContentsMargins(0, 0, 0, 0);
    failedRow->setSpacing(8);
    m_toolsError = ConnectionsViewParts::failureLine(QStringLiteral("connector-tools-error"), failed);
    m_toolsError->show();
    failedRow->addWidget(m_toolsError, 1, Qt::AlignTop);
    TNPillButton* toolsRetry = ConnectionsViewParts::pill(TNPillButton::Kind::secondary, QStringLiteral("Retry"), QString(),
                                                          QStringLiteral("connector-tools-retry"), failed);
    connect(toolsRetry, &QAbstractButton::clicked, this, [this] {
        if (m_store) m_store->loadToolsIfNeeded(liveConnector());
    });
    failedRow->addWidget(toolsRetry, 0, Qt::AlignTop);
    m_faces->addWidget(failed);

    m_list = new QListView(m_faces);
    m_list->setObjectName(QStringLiteral("connector-tools-list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are laid out a batch at a time, so a long list paints its first
    // screen without measuring the rest.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(64);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_model = new ConnectorToolModel(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ConnectorToolDelegate(m_list));
    m_faces->addWidget(m_list);

    QLabel* empty = ConnectionsViewParts::text(QStringLiteral("No tools reported for this connector."), DesignFont::system(11),
                                               SystemColors::secondary, m_faces);
    empty->setObjectName(QStringLiteral("connector-tools-empty"));
    empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_faces->addWidget(empty);
    column->addWidget(m_faces, 1);

    if (m_store) connect(m_store, &ConnectorsStore::changed, this, &ConnectorToolsDetailView::sync);
    // The signal reports only later changes, so the first state is filled in here. This has to
    // stay last, since sync() uses the widgets made above without testing them for null.
    sync();
}

ConnectorItem ConnectorToolsDetailView::liveConnector() const
{
    if (!m_store) return m_connector;
    // The kind of the pushed connector picks the list, and ids are compared only within it, so a
    // Google row and an MCP row with the same id cannot be confused.
    const QList<ConnectorItem> rows = isGoogle() ? m_store->googleConnectors() : m_store->mcpConnectors();
    for (const ConnectorItem& row : rows)
        if (row.id == m_connector.id) return row;
    return m_connector;
}

bool ConnectorToolsDetailView::isLoadingTools() const
{
    if (!m_store) return false;
    // One flag covers the tools of all Google connectors, while MCP servers are tracked one by one
    // through their serverID.
    if (isGoogle()) return m_store->loadingGoogleTools();
    const ConnectorItem live = liveConnector();
    // A row without a serverID has nothing to look up and so never counts as loading.
    return live.serverID && m_store->loadingServerIDs().contains(*live.serverID);
}

std::optional<QString> ConnectorToolsDetailView::toolsError() const
{
    if (!m_store) return std::nullopt;
    if (isGoogle()) return m_store->googleToolsError();
    const ConnectorItem live = liveConnector();
    if (!live.serverID) return std::nullopt;
    // The presence of an entry is what counts: sync() tests the optional, not its text, so even an
    // empty message selects the failed face.
    const auto found = m_store->serverErrorsByID().constFind(*live.serverID);
    if (found == m_store->serverErrorsByID().constEnd()) return std::nullopt;
    return *found;
}

QString ConnectorToolsDetailView::toolsHeader(qsizetype count)
{
    return QStringLiteral("Tools (%1) · Read-only").arg(count);
}

void ConnectorToolsDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Hiding the page and showing it again does not ask for the tools a second time. Without a
    // store the flag stays false.
    if (m_loadedOnce || !m_store) return;
    m_loadedOnce = true;
    m_store->loadToolsIfNeeded(liveConnector());
}

void ConnectorToolsDetailView::sync()
{
    const ConnectorItem live = liveConnector();
    // The cast holds because the constructor is the only place that sets m_tile, and it sets it to
    // a ConnectorDetailTile.
    static_cast<ConnectorDetailTile*>(m_tile)->setItem(live);
    m_title->setText(live.title);
    m_subtitle->setText(live.subtitle);
    setDetailColor(m_subtitle, live.connected ? SystemColors::green : ConsolePalette::muted);

    const ConnectionsStore* connections = m_store ? &m_store->connectionsStore() : nullptr;
    // True only when there is a store as well. The conditions below test this flag first, so the
    // connections pointer is not dereferenced when it is null.
    const bool google = isGoogle() && connections;
    const bool clientConfigured = google && connections->google() && connections->google()->clientConfigured;
    const bool offersControl = google && live.canConnectDirectly && !live.connected;
    const bool connecting = google && connections->connecting();
    m_connect->setVisible(offersControl && clientConfigured);
    m_connect->setEnabled(!connecting);
    m_connect->setText(connecting ? QStringLiteral("Connecting Google…") : QStringLiteral("Connect"));
    // An unconfigured client is only believed when the status could be read. For example, a
    // connectable, unconnected service shows this hint with no client saved, but after a failed
    // status load it shows neither this nor Connect.
    m_addClientFirst->setVisible(offersControl && !clientConfigured && !connections->statusLoadFailed() && !connections->error());

    m_statusErrorRow->setVisible(google && connections->error());
    if (google && connections->error())
        m_statusError->setText(QStringLiteral("Could not load Google connection status: ") + *connections->error());
    // Connect failures belong to the Google account, so an MCP connector passes nullopt here.
    ConnectionsViewParts::showOptional(m_connectError, google ? connections->connectError() : std::nullopt);

    const bool needsClient = google && !live.connected && m_store->showsClientSetupCard();
    // The section is created the first time it is needed and then kept. Later passes only hide or
    // show its holder, so its widget survives a change of state.
    if (needsClient && !m_client) {
        m_client = new GoogleClientSection(&m_store->connectionsStore(), m_services.opener, m_services.clipboard, m_clientHolder);
        m_clientHolder->layout()->addWidget(m_client);
    }
    m_clientHolder->setVisible(needsClient);

    // The store is asked for the tools of the current row; the list carried by the row itself
    // serves only when there is no store.
    const QList<ConnectorToolItem> tools = m_store ? m_store->tools(live) : live.tools;
    m_toolsHeader->setText(toolsHeader(tools.size()));
    const std::optional<QString> error = toolsError();
    // The order decides which state wins. Loading hides an earlier error or list, and an error
    // hides tools already known: with 5 tools and an error, the header still says "Tools (5)" over
    // the failure line.
    if (isLoadingTools()) m_face = Face::loading;
    else if (error) m_face = Face::failed;
    else if (!tools.isEmpty()) m_face = Face::listed;
    else m_face = Face::empty;
    // The failed face is chosen only when error holds a value, which makes the dereference valid.
    if (m_face == Face::failed) m_toolsError->setText(QStringLiteral("Could not load tools: ") + *error);
    // On the other faces the model keeps its previous rows, so toolModel() matches the store's
    // list only while the listed face is up.
    if (m_face == Face::listed) m_model->setTools(tools);
    m_faces->setCurrentIndex(int(m_face));
}

} // namespace tolvane
