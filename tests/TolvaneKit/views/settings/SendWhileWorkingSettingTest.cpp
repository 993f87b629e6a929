// "When the AI is working, Send:": the choice the profile holds, a save of
// that one field, and what a failed save leaves behind.
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "TolvaneKit/views/settings/SendWhileWorkingSetting.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

using Choice = SendWhileWorkingSetting::Choice;

// Fixture over the simulated home server. A test sets the GET reply with serve(), makes the store
// and refreshes it, so the view learns the profile through the store; the PUT bodies the server
// received are then read back with puts().
class SendWhileWorkingSettingTest : public test::HomesimTest {
protected:
    std::unique_ptr<AccountProfileStore> makeStore()
    {
        // The URL is copied into the lambda, so the client factory handed to the store depends
        // neither on this local nor on the fixture.
        const QUrl base = baseUrl();
        return std::make_unique<AccountProfileStore>(
            [base] { return APIClient(base, std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); });
    }
    static QJsonObject profileWith(const QJsonValue& sendWhileWorking, int revision = 3)
    {
        QJsonObject profile{{"account", "owner"}, {"displayName", "Owner"}, {"revision", revision}};
        // An undefined value leaves the key out altogether, which keeps "no such field" apart from
        // a field holding an empty string. Both are cases in the first test.
        if (!sendWhileWorking.isUndefined()) profile.insert("sendWhileWorking", sendWhileWorking);
        return profile;
    }
    void serve(const QJsonValue& sendWhileWorking)
    {
        server().routeJson("GET", "/api/home/account-profile", QJsonObject{{"ok", true}, {"profile", profileWith(sendWhileWorking)}});
    }
    /// PUT answers with the profile the patch asks for.
    void acceptSaves()
    {
        server().route("PUT", "/api/home/account-profile", [](const homesim::SimRequest& request) {
            const QJsonObject patch = QJsonDocument::fromJson(request.body).object();
            // The answer takes its value from the patch and carries revision 4, one above the 3
            // that serve() hands out. A patch without the field would give back a profile without
            // it, because value() of a missing key is undefined.
            return homesim::SimResponse::json(QJsonObject{{"ok", true}, {"profile", profileWith(patch.value("sendWhileWorking"), 4)}});
        });
    }
    // The refreshes hit the same path with GET, so the method has to be checked. The bodies keep
    // the order of requestsTo(), which lets the tests address the saves by index.
    QList<QJsonObject> puts()
    {
        QList<QJsonObject> out;
        for (const homesim::SimRequest& r : server().requestsTo("/api/home/account-profile"))
            if (r.method == "PUT") out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }
};

TEST_F(SendWhileWorkingSettingTest, ShowsQueueOnlyForQueueAndIsDisabledUntilTheProfileIsKnown)
{
    SendWhileWorkingSetting none(nullptr);
    EXPECT_FALSE(none.pickerEnabled());
    EXPECT_EQ(none.shownChoice(), Choice::steer);
    // isHidden() is asked because isVisible() is false for a child of a widget that is not on
    // screen, whatever the line's own state.
    EXPECT_TRUE(none.errorLine()->isHidden());

    auto store = makeStore();
    SendWhileWorkingSetting setting(store.get());
    EXPECT_FALSE(setting.pickerEnabled());
    EXPECT_TRUE(setting.segment(Choice::steer)->isChecked());
    EXPECT_EQ(setting.segment(Choice::queue)->text(), "Queue");
    setting.choose(Choice::queue); // refused before the profile is known
    // No request at all also shows that building the store and the view loads nothing; the first
    // GET comes from refresh() below.
    EXPECT_EQ(server().hitCount("/api/home/account-profile"), 0);

    struct Case {
        QJsonValue value;
        Choice shown;
    };
    // One view lives through the whole list, so each refresh has to reach a view that already
    // exists. "Queue" and "hold" fall back to steer, which makes the match exact and case
    // sensitive, and "steer" after "queue" shows that the view also moves back. The revision stays
    // 3 throughout.
    for (const Case& c : {Case{QJsonValue(QJsonValue::Undefined), Choice::steer}, Case{QJsonValue(""), Choice::steer},
                          Case{QJsonValue("Queue"), Choice::steer}, Case{QJsonValue("hold"), Choice::steer},
                          Case{QJsonValue("queue"), Choice::queue}, Case{QJsonValue("steer"), Choice::steer}}) {
        serve(c.value);
        test::runTask(store->refresh());
        EXPECT_EQ(setting.shownChoice(), c.shown) << c.value.toString().toStdString();
        EXPECT_TRUE(setting.segment(c.shown)->isChecked());
        // Two unequal booleans mean exactly one segment is checked.
        EXPECT_NE(setting.segment(Choice::steer)->isChecked(), setting.segment(Choice::queue)->isChecked());
        EXPECT_TRUE(setting.pickerEnabled());
    }
}

TEST_F(SendWhileWorkingSettingTest, SavesOnlyItsFieldAndAFailureGoesBackWithItsReason)
{
    serve(QJsonValue(QJsonValue::Undefined));
    auto store = makeStore();
    test::runTask(store->refresh());
    SendWhileWorkingSetting setting(store.get());
    setting.show();

    // The server refuses the first save.
    server().script("PUT", "/api/home/account-profile", homesim::SimResponse::error(500, QStringLiteral("profile store offline")));
    setting.segment(Choice::queue)->click();
    // These checks run before waitUntil() turns the event loop, so the save is still open: the new
    // choice is shown ahead of the server's answer and the picker is locked meanwhile.
    EXPECT_EQ(setting.shownChoice(), Choice::queue); // shown at once
    EXPECT_FALSE(setting.pickerEnabled());
    setting.choose(Choice::steer); // a second change while the first saves is refused
    test::waitUntil([&] { return !store->saving(); });
    // The profile served had no such field, so going back to what the store holds means steer.
    EXPECT_EQ(setting.shownChoice(), Choice::steer);
    EXPECT_TRUE(setting.segment(Choice::steer)->isChecked());
    EXPECT_TRUE(setting.pickerEnabled());
    EXPECT_FALSE(setting.errorLine()->isHidden());
    EXPECT_TRUE(setting.errorLine()->text().startsWith("Could not save: ")) << setting.errorLine()->text().toStdString();
    // A count of one also proves that the refused choose() above sent nothing. The assertion ends
    // the test before puts()[0] could read past an empty list.
    ASSERT_EQ(puts().size(), 1);
    EXPECT_EQ(puts()[0].value("sendWhileWorking").toString(), "queue");
    // The patch must not carry neighbouring fields, or saving this choice could write back old
    // copies of them.
    for (const char* other : {"displayName", "appearance", "helperMessages", "avatarDataURL"})
        EXPECT_FALSE(puts()[0].contains(QString::fromLatin1(other))) << other;

    // Choosing again succeeds and clears the line.
    acceptSaves();
    // The route from acceptSaves() stays in place, so it answers this save and the one after it.
    setting.segment(Choice::queue)->click();
    test::waitUntil([&] { return !store->saving(); });
    EXPECT_EQ(setting.shownChoice(), Choice::queue);
    EXPECT_TRUE(setting.errorLine()->isHidden());
    ASSERT_EQ(puts().size(), 2);
    setting.segment(Choice::steer)->click();
    test::waitUntil([&] { return !store->saving(); });
    ASSERT_EQ(puts().size(), 3);
    // Index 0 is the failed save, 1 the repeated queue and 2 this one. Going back to steer sends
    // the word itself, although a profile without the field would show the same choice.
    EXPECT_EQ(puts()[2].value("sendWhileWorking").toString(), "steer");
    EXPECT_EQ(setting.shownChoice(), Choice::steer);
}

} // namespace
} // namespace tolvane
