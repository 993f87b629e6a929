#pragma once
// The pane of one settings tab: in a scroll area, the tab's title, the
// section's summary and the widgets the pane registry makes for the route
// key (or the fallback line). The panes are built when the route key
// changes and kept while it stays; `setHighlighted` lights the marked
// controls of that id (or of the catalog id they stand for) and scrolls the
// first to the top; clearing it leaves the scroll where it is.

#include "TolvaneKit/models/settings/SettingsV2Catalog.h"

#include <QtWidgets/QScrollArea>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class SettingsPaneRegistry;
class SettingsWindow;

class SettingsV2MacTabContent : public QScrollArea {
    Q_OBJECT
public:
    SettingsV2MacTabContent(const SettingsPaneRegistry& registry, SettingsWindow* window, QWidget* parent = nullptr);

    /// Shows the pane of `section`/`tab` (rebuilt only when the key changes).
    void show(const SettingsV2Section& section, const SettingsV2Tab& tab);
    void setHighlighted(const std::optional<QString>& settingID);
    const QString& routeKey() const { return m_key; }
    /// The pane's own widgets (under the title and summary).
    QWidget* pane() const { return m_pane; }

private:
    void scrollToHighlight();

    const SettingsPaneRegistry& m_registry;
    SettingsWindow* m_window;
    QString m_key;
    QLabel* m_title = nullptr;
    QLabel* m_summary = nullptr;
    QWidget* m_pane = nullptr;
    QVBoxLayout* m_column = nullptr;
    std::optional<QString> m_highlighted;
};

} // namespace tolvane
