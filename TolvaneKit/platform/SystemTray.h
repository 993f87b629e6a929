#pragma once
// The system tray icon (the menu-bar extra of the desktop). Where the desktop
// offers no tray, `isAvailable` is false and the main window stays reachable
// from the application itself.

#include <QtCore/QObject>
#include <QtCore/QString>

class QMenu;

namespace tolvane {

class SystemTray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SystemTray() override = default;

    virtual bool isAvailable() const = 0;
    /// Shows the icon with `toolTip`; nothing when no tray is offered.
    virtual void show(const QString& toolTip) = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    /// The menu the icon opens (not owned; none removes it).
    virtual void setMenu(QMenu* menu) = 0;

Q_SIGNALS:
    /// The owner clicked the icon.
    void activated();
};

} // namespace tolvane
