#pragma once
// One Google service in the connectors list: a button (the icon tile, the
// service's name and either "Connected" with the account's address or the
// row's subtitle) that opens the service's tools, then one trailing control
// outside that button, then the chevron. The control is chosen by
// `trailing`: the catalogue's Retry or the tool count on a connected row;
// the status Retry, "Connect" or "Unavailable" on one that is not. Every
// action is one store call; the row reads its store only through its public
// state and keeps nothing itself. Main thread.

#include "TolvaneKit/models/connectors/ConnectorTools.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QAbstractButton;
class QLabel;

namespace tolvane {

class ConnectorsStore;
class TNPillButton;

class GoogleConnectorRow final : public QWidget {
    Q_OBJECT
public:
    enum class Trailing { none, catalogRetry, toolCount, statusRetry, connect, unavailable };

    /// What the store's state asks the row to offer.
    struct State {
        bool catalogFailed = false;
        bool catalogLoaded = false;
        /// The connection status failed to load, or an error stands.
        bool statusFailed = false;
        bool clientConfigured = false;
        bool operator==(const State&) const = default;
    };
    /// The first case that applies, in the row's order.
    static Trailing trailing(const ConnectorItem& item, const State& state);
    static State stateOf(const ConnectorsStore& store);

    GoogleConnectorRow(ConnectorItem connector, ConnectorsStore* store, QWidget* parent = nullptr);

    const ConnectorItem& connector() const { return m_connector; }
    /// The store state the row was built for.
    const State& builtFor() const { return m_state; }
    Trailing shownTrailing() const { return m_trailing; }
    QAbstractButton* openButton() const { return m_open; }
    /// The Connect or Retry pill (null for the other controls).
    TNPillButton* actionButton() const { return m_action; }
    /// The text of the tool count or "Unavailable" pill (empty otherwise).
    QString pillText() const { return m_pillText; }

    static constexpr int kHeight = 56;

Q_SIGNALS:
    /// The row's button was clicked: open the tools.
    void selected();

private:
    void syncAction();

    ConnectorItem m_connector;
    QPointer<ConnectorsStore> m_store;
    State m_state;
    Trailing m_trailing = Trailing::none;
    QAbstractButton* m_open = nullptr;
    TNPillButton* m_action = nullptr;
    QString m_pillText;
};

} // namespace tolvane
