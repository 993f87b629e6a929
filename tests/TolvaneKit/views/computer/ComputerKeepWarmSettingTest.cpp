// The "Keep Computer 1 running" row against the stand-in server: the switch
// shows only what the server saved, a failed read offers "Try again", and the
// row's picture for the docs.
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/computer/ComputerKeepWarmModel.h"
#include "TolvaneKit/views/computer/ComputerKeepWarmSetting.h"
#include "homesim/demo/ComputerDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

class ComputerKeepWarmSettingTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        homesim::installComputerDemo(server(), [](homesim::DemoHandler h) { return h; });
    }
    ComputerKeepWarmSetting& show()
    {
        const APIClient api(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        row = std::make_unique<ComputerKeepWarmSetting>(ComputerClient(api, &session));
        row->show();
        return *row;
    }
    template <class W> W* find(const char* name) const { return row->findChild<W*>(QString::fromLatin1(name)); }

    // Declared before row because members are destroyed in reverse order, and the row's client was
    // given a pointer to this session.
    URLSession session;
    std::unique_ptr<ComputerKeepWarmSetting> row;
};

TEST_F(ComputerKeepWarmSettingTest, TheSwitchSavesAndShowsTheServersList)
{
    ComputerKeepWarmSetting& r = show();
    EXPECT_EQ(r.width(), 300);
    auto* control = find<AccentSwitch>("computer-keepwarm-switch");
    ASSERT_TRUE(control);
    EXPECT_FALSE(control->isEnabled()) << "disabled until the first read";
    ASSERT_TRUE(test::waitUntil([&] { return control->isEnabled(); }));
    EXPECT_FALSE(control->isChecked());

    QTest::mouseClick(control, Qt::LeftButton, {}, control->trackRect().center());
    EXPECT_FALSE(control->isChecked()) << "the switch waits for the server";
    // Waits for checked and enabled together, so the lines below look at the row once the save has
    // settled.
    ASSERT_TRUE(test::waitUntil([&] { return control->isChecked() && control->isEnabled(); }));
    // The list is compared whole: switching on 1 has to add it and leave the 3, which this test
    // never touched.
    EXPECT_EQ(homesim::computerDemoKeepWarm(), (QList<qint64>{1, 3}));
    auto* status = find<QLabel>("computer-keepwarm-status");
    EXPECT_EQ(status->text(), "Computer 1 stays running.");
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(find<QPushButton>("computer-keepwarm-retry")->isVisible());

    QTest::qWait(250); // the knob finishes its slide
    const QPixmap picture = r.grab();
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        EXPECT_TRUE(picture.save(screens + QStringLiteral("/computer-keepwarm.png")));
    }
}

TEST_F(ComputerKeepWarmSettingTest, AFailedReadOffersTryAgain)
{
    // One read is answered with 503. The retry further down is not scripted and gets the demo's
    // answer.
    server().script("GET", "/api/home/computer/settings", homesim::SimResponse::empty(503));
    ComputerKeepWarmSetting& r = show();
    auto* retry = find<QPushButton>("computer-keepwarm-retry");
    ASSERT_TRUE(test::waitUntil([&] { return retry->isVisible(); }));
    EXPECT_EQ(retry->text(), "Try again");
    // The text joins the row's own sentence to the client's error, which carries the HTTP status.
    EXPECT_EQ(find<QLabel>("computer-keepwarm-status")->text(),
              "The Computer settings could not be read: The Computer request failed (HTTP 503).");
    EXPECT_FALSE(find<AccentSwitch>("computer-keepwarm-switch")->isEnabled());
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        EXPECT_TRUE(r.grab().save(screens + QStringLiteral("/computer-keepwarm-failed.png")));
    }

    QTest::mouseClick(retry, Qt::LeftButton);
    // The switch coming on marks the end of the second read, and only then are the button and the
    // error line checked.
    ASSERT_TRUE(test::waitUntil([&] { return find<AccentSwitch>("computer-keepwarm-switch")->isEnabled(); }));
    EXPECT_FALSE(retry->isVisible());
    EXPECT_FALSE(find<QLabel>("computer-keepwarm-status")->isVisible());
}

} // namespace
} // namespace tolvane
