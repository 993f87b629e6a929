#pragma once
// Fixtures for the CLI updates tests: a three-machine fleet matrix, the
// stand-in server with the demo's matrix and desktop routes (no sign-in
// asked) on a manual clock, and on top of it an error outbox whose reports
// the server takes.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/harness/HarnessMatrix.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "homesim/demo/CLISignInDemo.h"
#include "homesim/demo/CLIUpdatesDemo.h"
#include "homesim/demo/DesktopServicesDemo.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace tolvane::test::cliupdates {

/// The server, a workstation and a Mac mini with the given CLIs (id, label):
/// the first CLI installed on all three (the workstation one version behind),
/// the second on the server and the workstation.
inline HarnessMatrix fleetMatrix(std::initializer_list<std::pair<const char*, const char*>> clis)
{
    HarnessMatrix m;
    m.machines = {{"server", "Home server"}, {"workstation", "Workstation"}, {"studio-mac", "Studio Mac mini"}};
    for (const auto& [id, label] : clis) {
        HarnessProfile p;
        p.id = id;
        p.label = label;
        m.harnesses.append(p);
    }
    const auto cell = [](const char* machine, const char* cli, const char* version) {
        HarnessMatrix::Cell c;
        c.machine = machine;
        c.cli = cli;
        c.installed = true;
        c.version = QString::fromLatin1(version);
        return c;
    };
    m.cells = {cell("server", "claude", "2.1.4"), cell("workstation", "claude", "2.1.3"), cell("studio-mac", "claude", "2.1.4"),
               cell("server", "codex", "0.61.0"), cell("workstation", "codex", "0.61.0")};
    return m;
}

class CLIDemoTest : public HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        const auto open = [](homesim::HomeServer::Handler h) { return h; };
        homesim::installCLISignInDemo(server(), open);
        homesim::installDesktopServicesDemo(server(), open);
    }
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<CookieAuth>(), nullptr, nullptr, false); }
    /// Moves the clock a second at a time until `pred` holds, at most `limit` times.
    bool secondsUntil(const std::function<bool()>& pred, int limit = 10)
    {
        for (int i = 0; i < limit; ++i) {
            // Advance only once the run sleeps, so no second is lost.
            waitUntil([&] { return clock.pendingSleepers() > 0 || pred(); }, std::chrono::milliseconds(2000));
            if (pred()) return true;
            clock.advance(1000);
        }
        return pred();
    }

    ManualClock clock;
};

class CLIOutboxTest : public CLIDemoTest {
protected:
    void SetUp() override
    {
        CLIDemoTest::SetUp();
        server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
        errors = std::make_unique<ErrorOutbox>(outboxDir.path(), client(), &clock);
    }
    void TearDown() override
    {
        errors.reset();
        CLIDemoTest::TearDown();
    }

    QTemporaryDir outboxDir;
    std::unique_ptr<ErrorOutbox> errors;
};

} // namespace tolvane::test::cliupdates
