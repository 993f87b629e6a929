// "Show helper messages": what it shows for each profile value and when it
// can be used.
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "TolvaneKit/views/settings/HelperMessagesSetting.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonObject>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Drives the setting against a real profile store whose client talks to the fixture's server. Each
// case registers a profile reply, runs the store's refresh to its end and then reads the picker.
// One setting object lives through all the cases, so it has to follow the store's changes, not
// just read the profile when it is built. A reply has to be served before the refresh that is
// meant to fetch it.
class HelperMessagesSettingTest : public test::HomesimTest {
protected:
    std::unique_ptr<AccountProfileStore> makeStore()
    {
        // The URL is copied into the factory lambda, so the lambda holds no reference to this
        // local, which is gone once the function returns.
        const QUrl base = baseUrl();
        return std::make_unique<AccountProfileStore>(
            [base] { return APIClient(base, std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); });
    }
    void serve(const QJsonValue& helperMessages)
    {
        QJsonObject profile{{"account", "owner"}, {"displayName", "Owner"}, {"revision", 3}};
        // An Undefined value leaves the key out of the reply, so a profile without the field is a
        // separate case from one with an empty string.
        if (!helperMessages.isUndefined()) profile.insert("helperMessages", helperMessages);
        server().routeJson("GET", "/api/home/account-profile", QJsonObject{{"ok", true}, {"profile", profile}});
    }
};

TEST_F(HelperMessagesSettingTest, ShowsTheProfilesModeAndIsDisabledUntilItIsKnown)
{
    HelperMessagesSetting none(nullptr);
    EXPECT_FALSE(none.pickerEnabled());
    EXPECT_EQ(none.shownMode(), HelperMessagesMode::collapsed);

    auto store = makeStore();
    HelperMessagesSetting setting(store.get());
    EXPECT_FALSE(setting.pickerEnabled()); // no profile yet
    EXPECT_TRUE(setting.segment(HelperMessagesMode::collapsed)->isChecked());
    EXPECT_EQ(setting.segment(HelperMessagesMode::hidden)->text(), "Hidden");
    struct Case {
        QJsonValue value;
        HelperMessagesMode shown;
    };
    // The collapsed cases look the same as the state before any profile, so for the first of them
    // it is the enabled picker that shows the reply has arrived.
    for (const Case& c : {Case{QJsonValue(QJsonValue::Undefined), HelperMessagesMode::collapsed},
                          Case{QJsonValue(""), HelperMessagesMode::collapsed}, Case{QJsonValue("loud"), HelperMessagesMode::collapsed},
                          Case{QJsonValue("expanded"), HelperMessagesMode::expanded},
                          Case{QJsonValue("hidden"), HelperMessagesMode::hidden}}) {
        serve(c.value);
        test::runTask(store->refresh());
        EXPECT_EQ(setting.shownMode(), c.shown) << c.value.toString().toStdString();
        EXPECT_TRUE(setting.segment(c.shown)->isChecked());
        EXPECT_TRUE(setting.pickerEnabled());
    }
}

} // namespace
} // namespace tolvane
