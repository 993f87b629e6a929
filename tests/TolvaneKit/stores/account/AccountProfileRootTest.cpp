// The profile root over a store against the stand-in server: connected it
// runs one watch, not connected it stops it and empties the store, and going
// away stops the watch without emptying anything.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/account/AccountProfileRoot.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "homesim/demo/AccountProfileDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

class AccountProfileRootTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        state = std::make_shared<homesim::AccountProfileDemoState>();
        state->install(server(), [](homesim::HomeServer::Handler h) { return h; });
        state->setHoldMs(10'000);
        const QUrl base = baseUrl();
        AccountProfileStore::Options options;
        options.clock = &clock;
        store = std::make_unique<AccountProfileStore>(
            [base] { return APIClient(base, std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }, options);
    }
    int reads() { return server().hitCount("/api/home/account-profile"); }
    ManualClock clock;
    std::shared_ptr<homesim::AccountProfileDemoState> state;
    std::unique_ptr<AccountProfileStore> store;
};

TEST_F(AccountProfileRootTest, ConnectedWatchesOnceNotConnectedStopsAndEmpties)
{
    auto root = std::make_unique<AccountProfileRoot>(*store);
    root->setConnected(false); // the first value counts: an empty store, no read
    EXPECT_FALSE(root->watching());
    EXPECT_EQ(reads(), 0);

    root->setConnected(true);
    ASSERT_TRUE(test::waitUntil([&] { return state->heldCount() == 1; }));
    EXPECT_TRUE(root->watching());
    root->setConnected(true); // the same value again starts no second watch
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(reads(), 2);

    root->setConnected(false);
    EXPECT_FALSE(root->watching());
    EXPECT_FALSE(store->profile());
    EXPECT_EQ(store->machineRevision(), 0);
    state->changeElsewhere(QJsonObject{{"appearance", "dark"}}, false);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_FALSE(store->profile()); // the cancelled hold's answer is not taken
    EXPECT_FALSE(store->error());

    root->setConnected(true);
    ASSERT_TRUE(test::waitUntil([&] { return store->colorScheme() == ColorScheme::dark && state->heldCount() == 1; }));
    const int before = reads();
    root.reset(); // going away stops the watch and keeps the profile
    state->changeElsewhere(QJsonObject{{"appearance", "light"}}, false);
    clock.advance(10'000);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(reads(), before);
    EXPECT_EQ(store->colorScheme(), ColorScheme::dark);
}

} // namespace
