#pragma once
// One connected-app record on the "Connected apps" page (the older form the
// server reports when it lists no Google account): the shared row look, its
// apps as chips, an "Enabled" switch, "Test" and "Disconnect" confirmed in
// place while the switch and "Test" stay usable. Every action is one call on
// the page's connections store. Main thread.

#include "TolvaneKit/models/connections/ConnectedApp.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tolvane {

class ConnectionsStore;
namespace ConnectionRowParts {
class RowLook;
}

class ConnectionRow : public QWidget {
    Q_OBJECT
public:
    ConnectionRow(ConnectedApp connection, ConnectionsStore* store, QWidget* parent = nullptr);
    ~ConnectionRow() override;

    void setConnection(ConnectedApp connection);
    const ConnectedApp& connection() const { return m_connection; }

private:
    void sync();
    /// Starts `call` on the store under this row's id.
    void run(const QString& what, bool enable, int kind);

    ConnectedApp m_connection;
    QPointer<ConnectionsStore> m_store;
    std::unique_ptr<ConnectionRowParts::RowLook> m_look;
    QCheckBox* m_enabled = nullptr;
    QPushButton* m_test = nullptr;
    QPushButton* m_disconnect = nullptr;
    QWidget* m_confirm = nullptr;
    QLabel* m_prompt = nullptr;
    bool m_confirming = false;
};

} // namespace tolvane
