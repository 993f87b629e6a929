#pragma once
// The composer's "Connectors" sheet: which connectors the agents of a chat
// can use. A top bar ("Done", "Connectors", Refresh) over a stack whose
// first page is the list: an introduction, the Google OAuth client section
// while the server has no client, and the shared filterable list ("Filter
// connectors") of two sections, "Google" (Drive, Gmail, Calendar, each a
// `GoogleConnectorRow`) and "External MCP servers" (painted
// `MCPConnectorRow`s), each headed by its load state and failures. Opening
// a row (a click, or Return on the highlighted row) pushes its
// `ConnectorToolsDetailView`; its back button pops it.
//
// The sheet owns one `ConnectorsStore` (and its connections store) for its
// life, made from the client it is given, and refreshes it each time the
// list comes on screen and from Refresh. It changes nothing on the server
// but a Google connect and the OAuth client. Main thread.

#include "TolvaneKit/components/filterable/FilterableRecorder.h"
#include "TolvaneKit/components/filterable/FilterableSection.h"
#include "TolvaneKit/models/connectors/ConnectorTools.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;

namespace tolvane {

class Clipboard;
class ConnectionsStore;
class ConnectorToolsDetailView;
class ConnectorsStore;
class ErrorOutbox;
class FilterableListContainerBase;
template <class Item> class FilterableListContainer;
class GoogleClientSection;
class GoogleConnectorRow;
class GoogleWebAuth;
class SheetWindow;
class URLOpener;

class ConnectorsSheet final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ErrorOutbox* errors = nullptr;
        /// The Google sign-in (null: the process's, found when one starts).
        GoogleWebAuth* webAuth = nullptr;
        Clipboard* clipboard = nullptr;
        URLOpener* opener = nullptr;
        /// Where the filter's uses are recorded (none: the shared recorder).
        std::optional<FilterableRecorder> recorder;
    };
    using Section = FilterableSection<ConnectorItem>;

    ConnectorsSheet(APIClient client, Services services, QWidget* parent = nullptr);
    ~ConnectorsSheet() override;

    /// Makes a sheet and shows it over `window` (at least 520 × 480); the
    /// window is deleted when it closes.
    static SheetWindow* present(APIClient client, Services services, QWidget* window);

    /// The sections for `query`: "Google" and "External MCP servers", both
    /// kept while the query is blank, each only with a match otherwise.
    static QList<Section> sections(const QList<ConnectorItem>& google, const QList<ConnectorItem>& mcp, const QString& query);
    static QStringList googleFields(const ConnectorItem& item);
    static QStringList mcpFields(const ConnectorItem& item);

    ConnectorsStore& store() const { return *m_store; }
    FilterableListContainer<ConnectorItem>* list() const { return m_list; }
    /// The pushed tool details on top (null on the list).
    ConnectorToolsDetailView* openDetails() const;
    /// The Google row widgets on screen, in list order.
    QList<GoogleConnectorRow*> googleRows() const;
    int depth() const;

    /// Pushes the connector's tool details.
    void openConnector(const ConnectorItem& item);
    /// Back to the list.
    void popDetails();

    static constexpr int kMinimumWidth = 520;
    static constexpr int kMinimumHeight = 480;

Q_SIGNALS:
    /// "Done": the sheet asks its window to close.
    void dismissRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildList();
    QWidget* sectionTop(const Section& section);
    void scheduleSync();
    void sync();
    void placeGoogleRows();

    Services m_services;
    std::unique_ptr<ConnectionsStore> m_connections;
    std::unique_ptr<ConnectorsStore> m_store;
    QList<ConnectorItem> m_googleRows;
    QList<ConnectorItem> m_mcpRows;
    /// The Google row widgets by connector id, kept across row replacements.
    QHash<QString, QPointer<GoogleConnectorRow>> m_googleRowWidgets;
    bool m_syncPending = false;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_clientHolder = nullptr;
    GoogleClientSection* m_client = nullptr;
    FilterableListContainer<ConnectorItem>* m_list = nullptr;
};

} // namespace tolvane
