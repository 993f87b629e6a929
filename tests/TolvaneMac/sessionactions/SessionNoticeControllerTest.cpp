// The window's session notice: one alert at a time, and only its own close
// clears the notice.
#include "TolvaneMac/sessionactions/SessionNoticeController.h"
#include "tests/TolvaneMac/window/FakeWindowHost.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Drives the controller only through the tab state of a fake window host: showNotice and
// clearNotice change the state, and the tests read the resulting alert back from the controller.
// Control also runs the other way, since a click on the alert's button has to empty the notice
// held in the state.
TEST(SessionNoticeController, ANewNoticeReplacesTheShownOneAndOnlyItsOwnCloseClearsIt)
{
    test::FakeWindowHost host;
    SessionNoticeController notices(host);
    MainWindowTabState& tabs = *host.state;
    EXPECT_FALSE(notices.alert());

    tabs.showNotice("Clipboard", "The clipboard is busy.");
    // A QPointer, because the replaced alert may be deleted while the test still holds it; it then
    // reads as null instead of dangling.
    QPointer<QMessageBox> first = notices.alert();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->objectName(), "session-notice");
    EXPECT_EQ(first->parentWidget(), host.window.get());
    EXPECT_EQ(first->text(), "Clipboard");
    EXPECT_EQ(first->informativeText(), "The clipboard is busy.");
    EXPECT_EQ(first->textFormat(), Qt::PlainText) << "server texts are never rich text";

    tabs.showNotice("Session ended", "<b>done</b>");
    QMessageBox* second = notices.alert();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first.data());
    // Passes whether the old alert is already deleted or only hidden, so the test does not depend
    // on when deletion happens.
    EXPECT_TRUE(!first || !first->isVisible());
    ASSERT_TRUE(tabs.sessionNotice());
    // Replacing closes the first alert; if that close cleared the notice unconditionally, the
    // state would be empty here.
    EXPECT_EQ(tabs.sessionNotice()->title, "Session ended") << "the replaced alert's close left the new notice";

    second->findChild<QPushButton*>("notice-ok")->click();
    EXPECT_FALSE(tabs.sessionNotice());

    // Cleared elsewhere: the alert goes.
    tabs.showNotice("Command not delivered", "no server");
    ASSERT_TRUE(notices.alert());
    tabs.clearNotice();
    EXPECT_FALSE(notices.alert() && notices.alert()->isVisible());
}

// A notice without a title of its own is titled as a failed session action;
// its message is shown unchanged.
TEST(SessionNoticeController, ANoticeWithoutATitleIsTitledSessionActionFailed)
{
    test::FakeWindowHost host;
    SessionNoticeController notices(host);
    MainWindowTabState& tabs = *host.state;
    const struct {
        QString title;
        QString shown;
    } cases[] = {
        {"", "Session action failed"},
        {"  ", "Session action failed"},
        {"Terminal unavailable", "Terminal unavailable"},
    };
    for (const auto& c : cases) {
        tabs.showNotice(c.title, "The session answered: no.");
        QMessageBox* box = notices.alert();
        ASSERT_TRUE(box) << c.title.toStdString();
        EXPECT_EQ(box->text(), c.shown) << c.title.toStdString();
        EXPECT_EQ(box->informativeText(), "The session answered: no.");
        // Closing the alert empties the state, so the next case starts without a notice.
        box->findChild<QPushButton*>("notice-ok")->click();
        EXPECT_FALSE(tabs.sessionNotice());
    }
}

} // namespace
} // namespace tolvane
