#pragma once
// What each settings tab shows, by route key (section id + "/" + tab id):
// feature code adds a factory for its key, and the tab content builds every
// factory of the chosen key, in the order they were added, one under the
// other. A key without factories shows "This setting is not available on
// this device.". Factories mark their controls with their setting ids
// (`marked`), which the tab content lights up and scrolls to.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class QWidget;

namespace tolvane {

class SettingsWindow;
struct SharedSettingsDestination;
enum class SettingsSheet;

struct SettingsPaneContext {
    /// The window the pane sits in (sheets are presented over it).
    SettingsWindow* window = nullptr;
    QString routeKey;
};

class SettingsPaneRegistry {
public:
    using Factory = std::function<QWidget*(const SettingsPaneContext&)>;

    static QString routeKey(const QString& section, const QString& tab) { return section + QLatin1Char('/') + tab; }
    static QString fallbackText() { return QStringLiteral("This setting is not available on this device."); }

    void add(const QString& routeKey, Factory factory);
    bool has(const QString& routeKey) const { return m_factories.contains(routeKey); }
    /// Every factory's widget for `routeKey`, in order (none make nothing).
    QList<QWidget*> make(const SettingsPaneContext& context) const;
    QStringList keys() const { return m_order; }

    /// `content` wrapped in the highlight of `settingID` (its objectName).
    static QWidget* marked(const QString& settingID, QWidget* content);
    /// A button that presents the sheet frame `frame` makes over the settings
    /// window (the frame's "sheet-done" closes it). `keepsOnReset`: the sheet
    /// stays open when the window returns to its root.
    static QWidget* sheetButton(const QString& title, const QString& objectName, SettingsWindow* window,
                                std::function<QWidget*()> frame, bool keepsOnReset = false);

    /// A button that sets the window's flag for `sheet` (opens that sheet).
    static QWidget* flagButton(const QString& title, const QString& objectName, SettingsWindow* window, SettingsSheet sheet);
    /// A button that opens the window's shared-settings sheet for `destination`.
    static QWidget* sharedButton(const QString& title, const QString& objectName, SettingsWindow* window,
                                 const SharedSettingsDestination& destination);

private:
    QHash<QString, QList<Factory>> m_factories;
    QStringList m_order;
};

} // namespace tolvane
