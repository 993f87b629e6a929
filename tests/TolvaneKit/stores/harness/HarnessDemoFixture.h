#pragma once
// Fixtures for the CLI management tests: the stand-in server with the demo's
// machines x CLIs matrix and management routes on one shared state (no
// sign-in asked), and on top of it an error outbox whose reports the server
// takes, a saved-copy prefetch and the bundled catalogue on a manual clock.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"
#include "homesim/demo/CLISignInDemo.h"
#include "homesim/demo/HarnessManageDemo.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"

#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace tolvane::test::harness {

class HarnessDemoTest : public HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        const auto open = [](homesim::HomeServer::Handler h) { return h; };
        state = std::make_shared<homesim::HarnessDemoState>();
        homesim::installCLISignInDemo(server(), open, [s = state](QJsonObject& m) { s->decorateMatrix(m); });
        homesim::installHarnessManageDemo(server(), open, state);
    }
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<CookieAuth>(), nullptr, nullptr, false); }

    std::shared_ptr<homesim::HarnessDemoState> state;
};

class HarnessOutboxTest : public HarnessDemoTest {
protected:
    void SetUp() override
    {
        HarnessDemoTest::SetUp();
        server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
        errors = std::make_unique<ErrorOutbox>(outboxDir.path(), client(), &clock);
        prefetch = std::make_unique<SettingsStatusPrefetch>(clock);
    }
    void TearDown() override
    {
        errors.reset();
        HarnessDemoTest::TearDown();
    }

    QTemporaryDir outboxDir;
    ManualClock clock;
    HarnessCatalogStore catalog{HarnessCatalogStore::bundled()};
    std::unique_ptr<ErrorOutbox> errors;
    std::unique_ptr<SettingsStatusPrefetch> prefetch;
};

} // namespace tolvane::test::harness
