/*
 * Gives side panel tests a running local server, a fixed time and a recorder for whatever the
 * panel opens. SetUp has to run first, as it creates the URL session and demo routes that
 * wrapSurface relies on. A test then wraps its surface, opens the panel through the host's store
 * and calls settle before it measures or clicks. The host keeps pointers into the fixture, so the
 * widgets must be gone before the fixture's members are.
 */
#pragma once
// A side panel host over a surface, configured for the stand-in server's
// demo session on a manual clock, with the panel's stored choices cleared.

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/rail/RailHost.h"
#include "TolvaneKit/views/rail/RailPlacement.h"
#include "TolvaneKit/views/sidepanel/RailSessionView.h"
#include "TolvaneKit/views/sidepanel/RailTodoView.h"
#include "homesim/demo/SidePanelDemo.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

namespace tolvane::test {

const QString kBackupSession = QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");

class SidePanelFixture : public HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        session = std::make_unique<URLSession>();
        homesim::installSidePanelDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        clock.setNow(QDateTime::fromString(QStringLiteral("2026-12-17T09:00:00Z"), Qt::ISODate));
        // Preferences outlast a single test, so a tab, sort order or open section chosen in one
        // would otherwise change the starting state of the next.
        for (const QString& key : {RailStore::lastTabStorageKey, RailSessionView::openKey(RailSessionSection::helpers),
                                   RailSessionView::openKey(RailSessionSection::files),
                                   RailSessionView::openKey(RailSessionSection::aiTasks), RailTodoView::sortKey})
            Preferences().remove(key);
    }
    RailHost* wrapSurface(QWidget* surface)
    {
        RailHost* host = RailHost::wrap(surface);
        RailHostSession s{APIClient(baseUrl(), std::make_shared<FixtureAuth>(), session.get(), nullptr, false),
                          RailSessionRef{QStringLiteral("server"), QStringLiteral("claude"), kBackupSession, std::nullopt}};
        // The clock and the URL opener are lent, not given: both stay members of the fixture, and
        // opened links and paths end up in its records.
        s.clock = &clock;
        s.urlOpener = &urlOpener;
        s.onOpenPath = [this](const QString& path, QWidget*) { openedPaths.append(path); };
        host->configure(std::move(s));
        return host;
    }
    // Geometry is still changing while the panel slides, so positions read earlier could miss
    // their target. The last round of events applies layout work left over from the animation.
    void settle(RailPlacement* placement)
    {
        ASSERT_TRUE(waitUntil([&] { return !placement->isAnimating(); }));
        QCoreApplication::processEvents();
    }

    ManualClock clock;
    FakeURLOpener urlOpener;
    std::unique_ptr<URLSession> session;
    QStringList openedPaths;
};

} // namespace tolvane::test
