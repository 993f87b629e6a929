#pragma once
// The content of the Settings window: the search panel over the catalog,
// then either the sections face ("SETTINGS", "Choose a section.", one card
// per section) or the tab face (a 220-point column with "‹ Settings", the
// section's title and its tabs, beside the chosen tab's pane). The root
// keeps the chosen section and tab ids and the highlighted setting; search
// results, cards, tab rows, the back link, settings links and the initial
// tab only change them. A highlight goes after 2 s on the injected clock (a
// search result's only if it is still the same setting, a link's always).
// Links: "TolvaneOpenSettingsV2DeepLink" on the hub applies its URL at once
// (and drops the waiting link); `start` applies the waiting link, loads the
// catalog, opens the initial tab, then applies a link that came meanwhile.
// Ctrl+K and "/" put the keyboard into the search field. Main thread.

#include "TolvaneKit/models/settings/SettingsV2Catalog.h"
#include "TolvaneKit/stores/settings/SettingsV2CatalogStore.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace tolvane {

class Clock;
class NotificationHub;
class SettingsPaneRegistry;
class SettingsV2DeepLink;
class SettingsV2MacTabContent;
class SettingsV2SearchPanel;
class SettingsWindow;

class SettingsV2MacRoot : public QWidget {
    Q_OBJECT
public:
    struct Services {
        SettingsV2DeepLink* link = nullptr;
        NotificationHub* hub = nullptr;
        Clock* clock = nullptr;
        SettingsV2CatalogStore::Fetch fetchCatalog;
        /// "section/tab", opened once the catalog has loaded.
        std::optional<QString> initialTab;
        /// The line under the sections (the app's version).
        QString bottomLine;
    };

    static constexpr int kTabColumnWidth = 220;
    static constexpr qint64 kHighlightMs = 2000;

    SettingsV2MacRoot(const SettingsPaneRegistry& registry, SettingsWindow* window, Services services, QWidget* parent = nullptr);

    /// The start task: waiting link, catalog load, initial tab, waiting link.
    void start();

    void select(const SettingsV2SearchResult& result);
    void selectSection(const QString& sectionID);
    void selectTab(const QString& tabID);
    void back();
    /// Applies a settings link; false when it names no section and tab of the catalog.
    bool applyRoute(const QUrl& url);
    void applyPendingDeepLink();
    void focusSearch();

    const std::optional<QString>& selectedSectionID() const { return m_section; }
    const std::optional<QString>& selectedTabID() const { return m_tab; }
    const std::optional<QString>& highlightedSetting() const { return m_highlighted; }
    bool showingTab() const;
    QString searchText() const;

    SettingsV2CatalogStore& catalog() { return m_catalog; }
    SettingsV2SearchPanel* searchPanel() const { return m_panel; }
    SettingsV2MacTabContent* tabContent() const { return m_content; }

Q_SIGNALS:
    /// The face, the selection or the highlight changed.
    void routeChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setHighlighted(std::optional<QString> id);
    void clearHighlightLater(const QString& id, bool onlyIfUnchanged);
    void rebuildSections();
    void sync();

    const SettingsPaneRegistry& m_registry;
    SettingsWindow* m_window;
    Services m_services;
    SettingsV2CatalogStore m_catalog;
    SettingsV2SearchPanel* m_panel = nullptr;
    QStackedWidget* m_faces = nullptr;
    QWidget* m_sectionsFace = nullptr;
    QVBoxLayout* m_cards = nullptr;
    QWidget* m_tabFace = nullptr;
    QVBoxLayout* m_tabColumn = nullptr;
    QLabel* m_columnTitle = nullptr;
    QWidget* m_tabRows = nullptr;
    SettingsV2MacTabContent* m_content = nullptr;
    std::optional<QString> m_section;
    std::optional<QString> m_tab;
    std::optional<QString> m_highlighted;
    QString m_shownTabsOf;
};

} // namespace tolvane
