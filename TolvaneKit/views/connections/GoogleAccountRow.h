#pragma once
// One connected Google account on the "Connected apps" page: the shared row
// look, the services as chips, the "Enabled" switch and "Test connection"
// (only with the connected-app record behind the account), and "Disconnect"
// confirmed in place ("Keep" backs out). Every action is one call on the
// page's connections store; the row keeps only whether its confirmation is
// open, which survives a reload of the same account. Main thread.

#include "TolvaneKit/models/connections/GoogleConnections.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;

namespace tolvane {

class AccentSwitch;
class ConnectionsStore;
class TNPillButton;
namespace ConnectionRowParts {
class RowLook;
}

class GoogleAccountRow : public QWidget {
    Q_OBJECT
public:
    GoogleAccountRow(GoogleConnectedAccount account, ConnectionsStore* store, QWidget* parent = nullptr);
    ~GoogleAccountRow() override;

    /// A fresh copy of the same account (the confirmation stays as it is).
    void setAccount(GoogleConnectedAccount account);
    const GoogleConnectedAccount& account() const { return m_account; }
    bool confirmingDisconnect() const { return m_confirming; }

private:
    void sync();
    bool isBusy() const;

    GoogleConnectedAccount m_account;
    QPointer<ConnectionsStore> m_store;
    std::unique_ptr<ConnectionRowParts::RowLook> m_look;
    QWidget* m_controls = nullptr;
    QWidget* m_switchRow = nullptr;
    AccentSwitch* m_enabled = nullptr;
    TNPillButton* m_test = nullptr;
    TNPillButton* m_disconnect = nullptr;
    QWidget* m_confirm = nullptr;
    QLabel* m_prompt = nullptr;
    bool m_confirming = false;
};

} // namespace tolvane
