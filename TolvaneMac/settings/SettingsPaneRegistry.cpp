/*
 * Keeps the factories that build the settings panes and supplies the buttons those panes are made
 * of. Feature code calls add during setup, and make later runs the factories of one route key to
 * produce fresh widgets. The button helpers open sheets in two ways: sheetButton creates and
 * presents a sheet itself, while flagButton and sharedButton only change the state of the window's
 * sheets object. Each button holds the window through a QPointer, so a click after the window is
 * gone does nothing.
 */
#include "TolvaneMac/settings/SettingsPaneRegistry.h"

#include "TolvaneKit/components/SettingsV2SettingHighlight.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/settings/SettingsWindowSheets.h"

#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>

namespace tolvane {

void SettingsPaneRegistry::add(const QString& routeKey, Factory factory)
{
    // Tested before the line below creates the entry, so a key enters the order once, at its first
    // factory. Adding to keys A, B, A gives the order A, B, with two factories under A.
    if (!m_factories.contains(routeKey)) m_order.append(routeKey);
    m_factories[routeKey].append(std::move(factory));
}

QList<QWidget*> SettingsPaneRegistry::make(const SettingsPaneContext& context) const
{
    QList<QWidget*> out;
    // An unknown key yields an empty list, and value() leaves the hash unchanged. A factory may
    // return null to add nothing.
    for (const Factory& factory : m_factories.value(context.routeKey))
        if (QWidget* w = factory(context)) out.append(w);
    return out;
}

QWidget* SettingsPaneRegistry::marked(const QString& settingID, QWidget* content)
{
    return new SettingsV2SettingHighlight(settingID, content, std::nullopt);
}

QWidget* SettingsPaneRegistry::sheetButton(const QString& title, const QString& objectName, SettingsWindow* window,
                                           std::function<QWidget*()> frame, bool keepsOnReset)
{
    auto* button = new QPushButton(title);
    button->setObjectName(objectName);
    // Works on a copy because remove changes the string in place. "Machine icons & names…" is
    // announced without the ellipsis, while the visible title keeps it.
    button->setAccessibleName(QString(title).remove(QStringLiteral("…")));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPointer<SettingsWindow> owner(window);
    QObject::connect(button, &QPushButton::clicked, button, [owner, frame, keepsOnReset] {
        if (!owner) return;
        // The frame is built anew on each click, so the sheet starts from current data, and a
        // sheet that is closed can be deleted without harm to the next one.
        auto* sheet = new SheetWindow(frame(), owner);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // The choice travels with the sheet as a dynamic property, so code that closes sheets can
        // read it without knowing this button.
        sheet->setProperty("settingsKeepsOnReset", keepsOnReset);
        // A frame without such a button is accepted; the sheet is then closed by other means.
        if (auto* done = sheet->frame()->findChild<QPushButton*>(QStringLiteral("sheet-done")))
            QObject::connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
        sheet->present();
    });
    return button;
}

namespace {

// Shared by the two helpers below, so that their buttons have the same naming and sizing.
QPushButton* settingsPaneRegistryButton(const QString& title, const QString& objectName)
{
    auto* button = new QPushButton(title);
    button->setObjectName(objectName);
    button->setAccessibleName(QString(title).remove(QStringLiteral("…")));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

QWidget* SettingsPaneRegistry::flagButton(const QString& title, const QString& objectName, SettingsWindow* window, SettingsSheet sheet)
{
    QPushButton* button = settingsPaneRegistryButton(title, objectName);
    QPointer<SettingsWindow> owner(window);
    QObject::connect(button, &QPushButton::clicked, button, [owner, sheet] {
        if (owner) owner->sheets().setShown(sheet, true);
    });
    return button;
}

QWidget* SettingsPaneRegistry::sharedButton(const QString& title, const QString& objectName, SettingsWindow* window,
                                            const SharedSettingsDestination& destination)
{
    QPushButton* button = settingsPaneRegistryButton(title, objectName);
    QPointer<SettingsWindow> owner(window);
    // The destination is captured by value, since the caller's reference may be a temporary that
    // is gone by the time of the click.
    QObject::connect(button, &QPushButton::clicked, button, [owner, destination] {
        if (owner) owner->sheets().setSharedDestination(destination);
    });
    return button;
}

} // namespace tolvane
