#pragma once
// The "External MCPs" settings pane: the outside MCP servers the home server
// connects to every CLI, an editor that adds one or edits the one opened with
// "Edit", and per server "Test connection", "List tools", "Edit",
// "Disable"/"Enable" and "Remove" (confirmed in the row). The credential is
// typed into a masked field, sent once and emptied after every save; a stored
// one shows only as "credential saved". Save needs a name and an address
// whose scheme is exactly "https". Everything goes through
// `ExternalMCPStore`; loads each time it is shown. Main thread.

#include "TolvaneKit/stores/settings/ExternalMCPStore.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tolvane {

class TNPillButton;

class ExternalMCPSettingsView final : public QWidget {
    Q_OBJECT
public:
    /// `store` is owned by the view.
    explicit ExternalMCPSettingsView(ExternalMCPStore* store, QWidget* parent = nullptr);

    ExternalMCPStore* store() const { return m_store; }
    /// Whether the editor's main button would save now.
    bool canSave() const;
    /// "No authentication", "Bearer token" or "API key · <header>", then " · "
    /// and "credential saved" or "no credential".
    static QString authSummary(const ExternalMCPServer& server);
    /// Trims spaces and tabs (not line breaks) from both ends.
    static QString trimmedField(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildRows();
    QWidget* serverRow(const ExternalMCPServer& server, bool last);
    void edit(const ExternalMCPServer& server);
    void save();
    void resetForm();
    void refreshEditor();

    QPointer<ExternalMCPStore> m_store;
    std::optional<QString> m_editingID;
    std::optional<QString> m_confirmingRemoval;
    bool m_saving = false;
    QLabel* m_heading;
    QLineEdit* m_label;
    QLineEdit* m_url;
    QComboBox* m_auth;
    QLineEdit* m_header;
    QWidget* m_secretBox;
    QLineEdit* m_secret;
    QLabel* m_secretCaption;
    QCheckBox* m_enabled;
    TNPillButton* m_save;
    TNPillButton* m_cancelEdit;
    TNPillButton* m_refresh;
    QLabel* m_spinner;
    QLabel* m_error;
    QLabel* m_notice;
    QLabel* m_empty;
    QWidget* m_list;
    QVBoxLayout* m_listColumn;
};

} // namespace tolvane
