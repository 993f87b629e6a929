/*
 * Assembles the desktop's notifications page from the kit's view and widgets made here. makeFrame
 * builds the sheet and calls makeView, which hands the kit's view a client, the clock and
 * factories for the desktop's own rows, then fills the view's alert-check slot. The device row
 * reads and writes its preference directly, without the client or the server. Raw pointers to the
 * application are kept in the view's parts, so the application must outlive the page.
 */
#include "TolvaneMac/settings/NotificationsSettingsPage.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneMac/arrivals/ArrivalController.h"
#include "TolvaneKit/views/alerts/AlertCheckEntry.h"
#include "TolvaneKit/views/notify/NotificationSettingsView.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/settings/MacLocalNotificationsRow.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {
namespace NotificationsSettingsPage {

QWidget* deviceArrivalsRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("ntf-device-arrivals-row"));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    auto* toggle = new AccentSwitch(QStringLiteral("Show new-session notices on this Mac"), row);
    toggle->setObjectName(QStringLiteral("ntf-device-arrivals"));
    toggle->setAccessibleName(QStringLiteral("Show new-session notices on this Mac"));
    // Set before toggled is connected, so building the row does not write the preference back. A
    // key that was never stored reads as on.
    toggle->setOn(Preferences().value(ArrivalController::notifyElsewhereKey, true).toBool());
    // Each toggle is stored at once; the row has no save step.
    QObject::connect(toggle, &QAbstractButton::toggled, row,
                     [](bool on) { Preferences().setValue(ArrivalController::notifyElsewhereKey, on); });
    layout->addWidget(toggle);
    layout->addWidget(wrappedLabel(QStringLiteral("This Mac only. Off hides them here even when the switch above is on. Worker and "
                                                  "Automation sessions stay quiet."),
                                   DesignFont::system(11), &SystemColors::secondary, row));
    return row;
}

NotificationSettingsView* makeView(TolvaneMacApp& app, QWidget* parent)
{
    NotificationSettingsView::Parts parts{app.makeClient()};
    parts.clock = &app.context().clock();
    TolvaneMacApp* host = &app;
    // The centre and the notifier are looked up when the view asks for this row, not while the
    // parts are filled in.
    parts.whereRow = [host](QWidget* rowParent) -> QWidget* {
        return new MacLocalNotificationsRow(host->pushCenter(), host->notifier(), rowParent);
    };
    parts.deviceRows = [](QWidget* rowParent) { return deviceArrivalsRow(rowParent); };
    // The view has to exist before the alert checks are set up, because they ask it for its
    // fixture state and live in its slot.
    auto* view = new NotificationSettingsView(std::move(parts), std::nullopt, parent);
    AlertCheckEntry::Parts alerts{app.makeClient()};
    // Either source is enough: the view's own fixture state or the launch argument.
    alerts.fixture = view->fixtureAlerts() || app.arguments().contains(QStringLiteral("--alert-checks-fixture"));
    alerts.detail.clipboard = app.context().platform().clipboard.get();
    alerts.detail.openDisagree = app.arguments().contains(QStringLiteral("-alert-disagree"));
    // The slot serves twice, as the entry's parent and through its layout, so it must already have
    // a layout here.
    view->alertCheckSlot()->layout()->addWidget(new AlertCheckEntry(std::move(alerts), view->alertCheckSlot()));
    return view;
}

QWidget* makeFrame(TolvaneMacApp& app)
{
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("notification-settings-sheet"));
    frame->setAccessibleName(QStringLiteral("Notifications"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 8, 8, 12);
    // Stretch 1 gives the page the spare height, while Done keeps its own.
    layout->addWidget(makeView(app, frame), 1);
    auto* done = new QPushButton(QStringLiteral("Done"), frame);
    // Nothing is connected to the button here. The code that presents the frame finds it by this
    // name, as SettingsPaneRegistry::sheetButton does, so a rename would leave Done without effect
    // there.
    done->setObjectName(QStringLiteral("sheet-done"));
    done->setAccessibleName(QStringLiteral("Done"));
    layout->addWidget(done, 0, Qt::AlignRight);
    frame->resize(620, 720);
    return frame;
}

} // namespace NotificationsSettingsPage
} // namespace tolvane
