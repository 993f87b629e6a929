/*
 * Builds the controls shown in the Settings tabs and hands the window's pane registry one lambda
 * per pane, keyed by route. Small helpers make the columns and buttons, and named controls pass
 * through settingsPaneMark before they enter a layout. The lambdas keep raw pointers to the window
 * and the app. The registry is a member of the window, so the window pointer holds while the
 * lambdas sit there, but the app has to outlive the window. Longer-lived helpers, such as the
 * restore history window and its store, are parented to the window instead of to the pane that
 * opens them.
 */
#include "TolvaneMac/settings/SettingsWindowPanes.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/AppVersionIdentity.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/networking/computer/ComputerClient.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "TolvaneKit/stores/continuity/LiveContinuityStore.h"
#include "TolvaneKit/views/computer/ComputerKeepWarmSetting.h"
#include "TolvaneKit/views/continuity/ContinuityHistoryView.h"
#include "TolvaneKit/views/continuity/ResumeOnRestartList.h"
#include "TolvaneKit/views/harness/HostedProviderPicker.h"
#include "TolvaneKit/views/settings/HelperMessagesSetting.h"
#include "TolvaneKit/views/settings/SendWhileWorkingSetting.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/arrivals/ArrivalController.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/settings/CLISettingsPage.h"
#include "TolvaneMac/settings/HostedProviderSettings.h"
#include "TolvaneMac/settings/NotificationsSettingsPage.h"
#include "TolvaneMac/settings/SettingsRestartPane.h"
#include "TolvaneMac/settings/SettingsSheetPanes.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/settings/SettingsWindowSheets.h"
#include "TolvaneMac/settings/WorkspaceSettingsPanes.h"
#include "TolvaneMac/settings/account/AccountProfilePanes.h"
#include "TolvaneMac/update/DesktopUpdateStore.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane::SettingsWindowPanes {

namespace {

using Mark = QWidget* (*)(const QString&, QWidget*);
// Short name for the registry's marking call. It returns a widget, and that result is what goes
// into a layout, not the control passed in.
constexpr Mark settingsPaneMark = &SettingsPaneRegistry::marked;

// Stacks the parts from top to bottom in list order. Left alignment lets a control keep its own
// width instead of being stretched across the tab. The box is returned without a parent and owns
// the parts once the layout has taken them in.
QWidget* settingsPaneColumn(std::initializer_list<QWidget*> parts, int spacing = 14)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget* part : parts) column->addWidget(part, 0, Qt::AlignLeft);
    return box;
}

QPushButton* settingsPaneButton(const QString& title, const QString& objectName)
{
    auto* button = new QPushButton(title);
    button->setObjectName(objectName);
    // The accessible name drops the ellipsis, so "Check for Updates…" is announced as "Check for
    // Updates", while a title without one, such as "Sign out", is unchanged.
    button->setAccessibleName(QString(title).remove(QStringLiteral("…")));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// The values are read once, while the box is built, and nothing here listens to the profile store.
// A new display name or another server therefore appears when the pane is next built.
QWidget* settingsAccountBox(SettingsWindow& window)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("settings-account-box"));
    box->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    AccountProfileStore* profile = window.profile();
    // The checks run from the outside in: no store, no profile loaded, an empty display name. Each
    // of these falls back to "Signed in", and the order keeps a null from being dereferenced.
    const QString name = profile && profile->profile() && !profile->profile()->displayName.isEmpty()
                             ? profile->profile()->displayName
                             : QStringLiteral("Signed in");
    // Plain text matters because the display name is free text: a name with tags in it is shown
    // literally, not rendered as rich text. Mouse selection lets the version and host be copied.
    const auto value = [box](const QString& text, const QString& objectName) {
        auto* label = new DesignLabel(text, DesignFont::body(), SystemColors::primary, box);
        label->setObjectName(objectName);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    form->addRow(QStringLiteral("Signed in"), value(name, QStringLiteral("settings-account-name")));
    form->addRow(QStringLiteral("Version"), value(AppVersionIdentity::current().settingsBottomLine(), QStringLiteral("settings-account-version")));
    // Calls the window's makeClient service, which must be set, since calling an empty
    // std::function throws.
    const QUrl base = window.makeClient().baseURL();
    form->addRow(QStringLiteral("Backend"), value(base.host(), QStringLiteral("settings-account-backend")));
    column->addLayout(form);

    QPushButton* devices = settingsPaneButton(QStringLiteral("Signed-in devices"), QStringLiteral("settings-signed-in-devices"));
    devices->setDefault(true);
    // Without an app context there is no opener; the button is still shown, but a click does
    // nothing.
    URLOpener* opener = window.context() ? window.context()->platform().urlOpener.get() : nullptr;
    // The page lives on the configured server: its origin plus a fixed path. The row above shows
    // the bare host, while the link is built from the whole base URL.
    const QUrl page(ServerOrigin::originText(base) + QStringLiteral("/settings/general/account-devices"));
    QObject::connect(devices, &QPushButton::clicked, devices, [opener, page] {
        if (opener && page.isValid()) opener->open(page);
    });
    column->addWidget(settingsPaneMark(QStringLiteral("account.signed-in-devices"), devices), 0, Qt::AlignLeft);
    QPushButton* signOut = settingsPaneButton(QStringLiteral("Sign out"), QStringLiteral("settings-sign-out"));
    QObject::connect(signOut, &QPushButton::clicked, signOut, [] { FleetAPI::signOut(); });
    column->addWidget(settingsPaneMark(QStringLiteral("account.sign-out"), signOut), 0, Qt::AlignLeft);
    return box;
}

// The click handler and the task it starts are tied to the window, not to the button, so a check
// is not bound to the life of the pane it was started from.
QWidget* settingsDesktopUpdates(SettingsWindow& window)
{
    QPushButton* check = settingsPaneButton(QStringLiteral("Check for Updates…"), QStringLiteral("settings-check-updates"));
    DesktopUpdateStore* update = &window.desktopUpdate();
    QObject::connect(check, &QPushButton::clicked, &window, [update, w = &window] {
        OwnedTask::start(w, QStringLiteral("update check"), [update](CancellationToken) { return update->checkNow(); });
    });
    return settingsPaneMark(QStringLiteral("windows.desktop-updates"), check);
}

} // namespace

// Reuses the row of the notifications page with its margins removed, so it lines up with the other
// parts of the tab's column. The row must already have a layout, because its margins are changed
// through it.
QWidget* makeDeviceArrivalsRow()
{
    QWidget* const row = NotificationsSettingsPage::deviceArrivalsRow();
    row->setObjectName(QStringLiteral("settings-device-arrivals"));
    row->layout()->setContentsMargins(0, 0, 0, 0);
    return row;
}

// Call this before the window is first shown, as the registry is meant to be filled by then. The
// window and app are captured as pointers because the lambdas run after this function has returned
// and its reference parameters are gone.
void addBuiltIn(SettingsWindow& window, TolvaneMacApp& app, std::function<QWidget*()> pagesList)
{
    SettingsPaneRegistry& panes = window.panes();
    SettingsWindow* w = &window;
    TolvaneMacApp* a = &app;

    panes.add(QStringLiteral("general/account-devices"), [w](const SettingsPaneContext&) { return settingsAccountBox(*w); });
    // Second pane under the same key: the tab has the account box and then the update button, so
    // the order of these two calls matters.
    panes.add(QStringLiteral("general/account-devices"), [w](const SettingsPaneContext&) { return settingsDesktopUpdates(*w); });
    // Both choices are stored through the profile store. Without one the lambda returns null
    // instead of a widget, so whoever runs a pane lambda must accept null.
    panes.add(QStringLiteral("general/chat"), [w](const SettingsPaneContext&) -> QWidget* {
        if (!w->profile()) return nullptr;
        auto* sendWhileWorking = new SendWhileWorkingSetting(w->profile());
        sendWhileWorking->setMaximumWidth(420);
        auto* helpers = new HelperMessagesSetting(w->profile());
        helpers->setMaximumWidth(420);
        return settingsPaneColumn({settingsPaneMark(QStringLiteral("chat.send-while-working"), sendWhileWorking),
                                   settingsPaneMark(QStringLiteral("chat.helper-messages"), helpers)});
    });
    // The switch sits directly in the tab, while the rest of the notification settings open in a
    // sheet. The inner lambda delays building that frame until it is called.
    panes.add(QStringLiteral("general/notifications"), [w, a](const SettingsPaneContext&) {
        return settingsPaneColumn({settingsPaneMark(QStringLiteral("notifications.arrivals"), makeDeviceArrivalsRow()),
                                   settingsPaneMark(QStringLiteral("notifications.channels"),
                                                    SettingsPaneRegistry::sheetButton(QStringLiteral("Notifications…"),
                                                                                      QStringLiteral("settings-notifications"), w,
                                                                                      [a] { return NotificationsSettingsPage::makeFrame(*a); }))});
    });
    // Laid out by hand instead of with settingsPaneColumn, because the card and the picker are
    // added without left alignment and so fill the section's width, up to 520 points.
    panes.add(QStringLiteral("models/providers"), [a](const SettingsPaneContext&) {
        auto* section = new QWidget;
        section->setObjectName(QStringLiteral("settings-models"));
        section->setMaximumWidth(520);
        auto* column = new QVBoxLayout(section);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        column->addWidget(CLISettingsPage::makeSubscriptionsCard(*a));
        column->addWidget(settingsPaneMark(QStringLiteral("models.hosted-provider"), HostedProviderSettings::makePicker()));
        return section;
    });
    // The computer client is made from the app's client at the moment the pane is built, so a pane
    // built later picks up the client the app makes then.
    panes.add(QStringLiteral("clis/machines"), [a](const SettingsPaneContext&) {
        auto* keepWarm = new ComputerKeepWarmSetting(ComputerClient::live(a->makeClient()));
        keepWarm->setMinimumWidth(420);
        return settingsPaneMark(QStringLiteral("computer.keep-running"), keepWarm);
    });
    // Opens the shared sheet at the connections destination, whose content comes from the factory
    // given to setCLIsContent.
    panes.add(QStringLiteral("clis/cli-list"), [w](const SettingsPaneContext&) {
        return settingsPaneMark(QStringLiteral("clis.versions"),
                                SettingsPaneRegistry::sharedButton(QStringLiteral("CLIs…"), QStringLiteral("settings-clis"), w,
                                                                   SharedSettingsDestination::connections()));
    });
    // The resume list gets a client when the pane is built. The history button only opens a
    // separate window, which is made on the first click.
    panes.add(QStringLiteral("sessions/after-restart"), [w, a](const SettingsPaneContext&) {
        auto* restart = new SettingsRestartPane(w->store());
        restart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* resume = new ResumeOnRestartList(a->makeClient(), true);
        resume->setMinimumWidth(420);
        QPushButton* history = settingsPaneButton(QStringLiteral("Restore history"), QStringLiteral("settings-restore-history"));
        QObject::connect(history, &QPushButton::clicked, w, [w, a] {
            // One history window per settings window, kept while it lives.
            auto* shown = w->findChild<ContinuityHistoryView*>(QStringLiteral("settings-restore-history-window"));
            // The window is looked up by its object name among the children of the settings
            // window, so the name set below must match the one searched for. A second click finds
            // the first window, even if hidden, and shows it again with the same store.
            if (!shown) {
                LiveContinuityStore::Parts parts;
                // The store receives a function, not a client, so it can ask the app for a new one
                // whenever it needs it. The clock is borrowed from the app's context and must
                // outlive the store.
                parts.makeClient = [a] { return a->makeClient(); };
                parts.clock = &a->context().clock();
                auto* store = new LiveContinuityStore(std::move(parts), w);
                shown = new ContinuityHistoryView(store, false, w);
                shown->setObjectName(QStringLiteral("settings-restore-history-window"));
                // The settings window is its parent, so without this flag the view would be drawn
                // inside that window. Setting it hides the widget, which is why show comes
                // afterwards.
                shown->setWindowFlag(Qt::Window);
                shown->resize(460, 560);
                DesignQtPalette::follow(shown);
            }
            shown->show();
            // Brings an already visible history window to the front, where show alone would change
            // nothing.
            shown->raise();
        });
        return settingsPaneColumn({restart,
                                   settingsPaneMark(QStringLiteral("sessions.resume-list"), resume),
                                   settingsPaneMark(QStringLiteral("sessions.restore-history"), history)});
    });
    // The pages sheet stays open when the window returns to its root.
    window.sheets().setContent(SettingsSheet::pages, pagesList);
    SettingsSheetPanes::install(window, app);
    WorkspaceSettingsPanes::install(window, app, pagesList);
    AccountProfilePanes::install(window, app);
}

} // namespace tolvane::SettingsWindowPanes
