// The rows that show the desktop's notification permission: "Notifications
// on this Mac" (the switch drives the notifier; the notifier's failure wins
// over the centre's; no button on this desktop) and the push rows of the kit
// for phones (status, explanation per permission, the invitation card with
// one or two buttons, the centre's failure).
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneMac/notifications/MacLocalNotifier.h"
#include "TolvaneMac/settings/MacLocalNotificationsRow.h"
#include "TolvaneMac/settings/PushNotificationsRow.h"
#include "TolvaneMac/window/PushCenter.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// isVisibleTo() asks whether the label would show if the row did, so the texts can be read before
// row.show(). A hidden label and a missing one both give an empty string.
QString rowsLabel(QWidget& row, const char* name)
{
    auto* label = row.findChild<QLabel*>(QString::fromLatin1(name));
    return label && label->isVisibleTo(&row) ? label->text() : QString();
}

// The switch is kept in the default Preferences store, which outlives a test. It is removed before
// each test so that an absent value means on, and again afterwards so that nothing is left for the
// next one.
class NotificationRows : public ::testing::Test {
protected:
    void SetUp() override { Preferences().remove(MacLocalNotifier::enabledKey); }
    void TearDown() override { Preferences().remove(MacLocalNotifier::enabledKey); }

    // The centre and the notifier take pointers to these two, so they are members and outlast the
    // objects made in a test body.
    test::FakeDesktopNotifier desktop;
    ManualClock clock;
};

} // namespace

TEST_F(NotificationRows, TheMacSwitchDrivesTheNotifierAndShowsThePermissionAndTheFailure)
{
    // Centre, notifier and row are built in this order because each later one is handed the
    // earlier ones; leaving the test destroys them in reverse.
    PushCenter center(&desktop);
    MacLocalNotifier notifier(MacLocalNotifier::Services{&desktop, &clock, &center, [] { return false; }});
    MacLocalNotificationsRow row(center, notifier);
    EXPECT_EQ(rowsLabel(row, "mac-notify-status"), "Checking…");
    row.show();
    EXPECT_EQ(rowsLabel(row, "mac-notify-status"), "Allowed") << "read again when shown";
    EXPECT_TRUE(row.control()->isOn()) << "absent preference: on";
    EXPECT_TRUE(row.findChildren<QPushButton*>().isEmpty()) << "no permission button on this desktop";
    EXPECT_EQ(rowsLabel(row, "mac-notify-error"), QString());

    // The row is already on screen and no refresh is called, so the new text proves that it
    // follows the centre by itself.
    center.setLastError(QStringLiteral("Push could not be turned on: denied"));
    EXPECT_EQ(rowsLabel(row, "mac-notify-error"), "Push could not be turned on: denied");

    row.control()->click();
    EXPECT_FALSE(notifier.enabled());
    // The default passed here is true, so reading false proves that the click stored a value.
    EXPECT_FALSE(Preferences().value(MacLocalNotifier::enabledKey, true).toBool());
    EXPECT_EQ(rowsLabel(row, "mac-notify-status"), "Allowed") << "the status stays with the switch off";

    // Changing the fake's answer is not enough for the row; refreshPermission() makes the centre
    // ask again.
    desktop.answers = false;
    center.refreshPermission();
    EXPECT_EQ(rowsLabel(row, "mac-notify-status"), "Off in System Settings");
    // The permission is still off at this point. The switch is a separate choice and can be turned
    // on regardless of it.
    row.control()->click();
    EXPECT_TRUE(notifier.enabled());
    MacLocalNotificationsRow again(center, notifier);
    EXPECT_TRUE(again.control()->isOn()) << "a new row reads the stored switch";
}

TEST_F(NotificationRows, PushRowsFollowThePermission)
{
    PushCenter center(&desktop);
    PushNotificationsRow row(center);
    EXPECT_EQ(rowsLabel(row, "push-status"), "Checking…");
    // Until the permission has been read there is nothing to explain, so both the explanation and
    // the invitation card stay away.
    EXPECT_EQ(row.explanation(), QString());
    EXPECT_FALSE(row.findChild<QWidget*>("push-explainer-card")->isVisibleTo(&row));
    row.show();
    EXPECT_EQ(rowsLabel(row, "push-status"), "Allowed");
    EXPECT_EQ(rowsLabel(row, "push-hint"), "Main sessions send a push when a turn is done or they need you. Helper sessions stay quiet.");
    desktop.answers = false;
    center.refreshPermission();
    EXPECT_EQ(rowsLabel(row, "push-status"), "Off in System Settings");
    EXPECT_EQ(rowsLabel(row, "push-hint"), "Push is turned off for Tolvane. Turn it on in iOS Settings → Tolvane → Notifications.");
    // A permission that is off is a state and not a failure, so the error line stays empty until
    // the centre reports one.
    EXPECT_EQ(rowsLabel(row, "push-error"), QString());
    center.setLastError(QStringLiteral("Push could not be turned on: no service"));
    EXPECT_EQ(rowsLabel(row, "push-error"), "Push could not be turned on: no service");

    int turnedOn = 0;
    int notNow = 0;
    // The second callback is what adds the second button: one callback gives one button, two give
    // two.
    PushExplainerCard one([&] { ++turnedOn; });
    EXPECT_EQ(one.findChildren<TNPillButton*>().size(), 1);
    PushExplainerCard two([&] { ++turnedOn; }, [&] { ++notNow; });
    ASSERT_EQ(two.findChildren<TNPillButton*>().size(), 2);
    // Each button must reach its own callback once. Two separate counters would show a mix-up,
    // such as 2 and 0.
    two.findChild<TNPillButton*>("push-turn-on")->click();
    two.findChild<TNPillButton*>("push-not-now")->click();
    EXPECT_EQ(turnedOn, 1);
    EXPECT_EQ(notNow, 1);
}

} // namespace tolvane
