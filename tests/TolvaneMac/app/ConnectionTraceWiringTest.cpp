// The application's connection traces: once wired, a session open the trace
// bus follows completes into the context's ring with the network of the
// context's monitor, and the ring's file is up to date as soon as the
// application stops being active.
#include "TolvaneMac/app/ConnectionTraceWiring.h"

#include "TolvaneKit/diagnostics/ConnectionNetworkMonitor.h"
#include "TolvaneKit/diagnostics/ConnectionTraceBus.h"
#include "TolvaneKit/diagnostics/ConnectionTraceContext.h"
#include "TolvaneKit/diagnostics/ConnectionTraceRing.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtGui/QGuiApplication>

namespace tolvane {
namespace {

class ConnectionTraceWiringTest : public test::AppShellTest {
protected:
    void TearDown() override
    {
        ConnectionTraceBus::shared().setSink(nullptr);
        ConnectionTraceBus::shared().setNetwork({});
        ConnectionTraceContext::set(std::nullopt);
        AppShellTest::TearDown();
    }
};

} // namespace

TEST_F(ConnectionTraceWiringTest, SessionOpensCompleteIntoTheContextsRingAndReachItsFile)
{
    const QString file = outbox.path() + QStringLiteral("/ConnectionSpeed/connection-traces.json");
    // A context whose ring keeps a file, as the application's does.
    fake = test::fakePlatform();
    AppContext::Parts parts{FleetAPI::makeClient(false)};
    parts.clock = &clock;
    parts.appearance = &appearance;
    parts.recorder = &InteractionRecorder::shared();
    parts.catalog = &HarnessCatalogStore::shared();
    DesktopContext::connectToConfiguredServer(parts, outbox.path(), &clock);
    parts.platform = std::move(fake.services);
    parts.traceRingFile = file;
    context = std::make_unique<AppContext>(std::move(parts));

    ConnectionTraceWiring::wire(*context);
    ConnectionTraceBus& bus = ConnectionTraceBus::shared();
    const QString key = ConnectionTraceBus::key(QStringLiteral("workstation"), QStringLiteral("codex"), QStringLiteral("w-2291"));
    bus.beginOpen(key, {QStringLiteral("workstation"), QStringLiteral("codex")});
    bus.finishHistory(key, 12, true, std::nullopt);

    const QList<ConnectionTrace> traces = context->traceRing()->recent();
    ASSERT_EQ(traces.size(), 1);
    EXPECT_EQ(traces[0].target, (ConnectionTrace::Target{"workstation", "codex"}));
    EXPECT_EQ(traces[0].network, context->connectionNetwork().snapshot());

    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(context->traceRing()->isWritten()) << "written before the signal returns";
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(ConnectionTraceRing::decodeFile(written.readAll()), traces);
}

} // namespace tolvane
