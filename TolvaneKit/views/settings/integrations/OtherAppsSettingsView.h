#pragma once
// The "Other apps" settings pane: the outside apps holding access to the
// owner's hosted MCP endpoint, each with its origin and last use, the
// server's last check, a switch per permission ("Read", "Write", "Control"),
// "Reconnect" help and a two-step "Remove"; and the connection URL with
// "Copy connection URL". Turning a permission on asks first ("Give ChatGPT
// control access?", "Allow Control"); turning one off saves at once. Saves
// send the app's whole scope list, unknown scopes kept. An app's rows are
// disabled while a save or removal of it runs, also when saves of two apps
// overlap. Loads each time it is shown. Server texts are plain text. Main
// thread.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>
#include <utility>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class Clipboard;
class MCPAppConnectionsStore;
class TNPillButton;
struct MCPAppConnection;

class OtherAppsSettingsView final : public QWidget {
    Q_OBJECT
public:
    /// `store` is owned by the view.
    OtherAppsSettingsView(MCPAppConnectionsStore* store, Clipboard* clipboard, QWidget* parent = nullptr);

    MCPAppConnectionsStore* store() const { return m_store; }
    TNPillButton* refreshButton() const { return m_refresh; }
    const std::optional<std::pair<QString, QString>>& confirmingScope() const { return m_confirmingScope; }
    const std::optional<QString>& confirmingRemoval() const { return m_confirmingRemoval; }
    const std::optional<QString>& reconnectingID() const { return m_reconnectingID; }
    bool copied() const { return m_copied; }

    /// A permission switch was flipped (what a click on it does).
    void toggleScope(const QString& id, const QString& scope);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* connectionRow(const MCPAppConnection& app);
    void copyEndpoint();
    const MCPAppConnection* find(const QString& id) const;

    MCPAppConnectionsStore* m_store;
    Clipboard* m_clipboard;
    TNPillButton* m_refresh;
    QLabel* m_loading;
    QLabel* m_error;
    QLabel* m_notice;
    QLabel* m_empty;
    QWidget* m_list;
    QVBoxLayout* m_listColumn;
    std::optional<QString> m_confirmingRemoval;
    std::optional<std::pair<QString, QString>> m_confirmingScope;
    std::optional<QString> m_reconnectingID;
    bool m_copied = false;
};

} // namespace tolvane
