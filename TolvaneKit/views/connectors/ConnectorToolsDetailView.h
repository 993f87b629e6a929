#pragma once
// The tools of one connector, pushed over the connectors list: a back
// button, the connector's tile, name and subtitle (with "Connect" for a
// Google service that can be connected here, or a disabled "Add the client
// first" while no OAuth client is saved), the Google status and connect
// failures, the OAuth client section while Google still needs a client, and
// "Tools (N) · Read-only" over one of: "Loading tools…", "Could not load
// tools: " with Retry, the tool list (a list model with a painted
// delegate), or "No tools reported for this connector.".
//
// Everything follows the store: the row shown is the store's current row
// for this connector, or the pushed copy once the store no longer lists it.
// The first showing asks the store to load the tools if needed; nothing
// else loads on its own. Main thread.

#include "TolvaneKit/models/connectors/ConnectorTools.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QListView;
class QStackedWidget;

namespace tolvane {

class Clipboard;
class ConnectorToolModel;
class ConnectorsStore;
class GoogleClientSection;
class SymbolLabel;
class TNPillButton;
class URLOpener;

class ConnectorToolsDetailView final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        /// The client section's Copy and console link (null: nothing happens).
        Clipboard* clipboard = nullptr;
        URLOpener* opener = nullptr;
    };
    enum class Face { loading, failed, listed, empty };

    ConnectorToolsDetailView(ConnectorItem connector, ConnectorsStore* store, Services services, QWidget* parent = nullptr);

    /// The store's current row for the connector, else the pushed one.
    ConnectorItem liveConnector() const;
    bool isLoadingTools() const;
    std::optional<QString> toolsError() const;
    /// "Tools (" N ") · Read-only".
    static QString toolsHeader(qsizetype count);

    Face face() const { return m_face; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* toolsHeaderLabel() const { return m_toolsHeader; }
    SymbolLabel* toolsErrorLine() const { return m_toolsError; }
    QListView* toolList() const { return m_list; }
    ConnectorToolModel* toolModel() const { return m_model; }
    /// Null until the section is first needed.
    GoogleClientSection* clientSection() const { return m_client; }

Q_SIGNALS:
    /// The back button: return to the list.
    void back();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    bool isGoogle() const { return m_connector.kind == ConnectorItem::Kind::google; }

    ConnectorItem m_connector;
    QPointer<ConnectorsStore> m_store;
    Services m_services;
    bool m_loadedOnce = false;
    Face m_face = Face::empty;

    QWidget* m_tile = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    TNPillButton* m_connect = nullptr;
    TNPillButton* m_addClientFirst = nullptr;
    QWidget* m_statusErrorRow = nullptr;
    SymbolLabel* m_statusError = nullptr;
    SymbolLabel* m_connectError = nullptr;
    QWidget* m_clientHolder = nullptr;
    GoogleClientSection* m_client = nullptr;
    QLabel* m_toolsHeader = nullptr;
    QStackedWidget* m_faces = nullptr;
    SymbolLabel* m_toolsError = nullptr;
    QListView* m_list = nullptr;
    ConnectorToolModel* m_model = nullptr;
};

} // namespace tolvane
