// The fleet store's connection-error gate on a manual clock: what each kind
// of failure shows, when, and the order of the rail notice.
#include "TolvaneKit/stores/fleet/FleetConnectionGate.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/APIError.h"
#include "tests/support/CookieAuth.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

TEST(FleetConnectionGateTest, WhatIsShownAndInWhichOrder)
{
    ManualClock clock;
    FleetConnectionGate gate(FleetConnectionGate::Parts{&clock, nullptr, APIClient(QUrl("http://127.0.0.1:1"),
                             std::make_shared<test::CookieAuth>(), nullptr, nullptr, false),
                             [](const MachineID& m) { return m.isServer() ? QString("Home") : m.rawValue.toUpper(); },
                             {}, clock.uptimeMs()});
    const auto fail = [](APIError e) { return std::make_exception_ptr(e); };
    const qint64 t0 = clock.uptimeMs();

    // Sign-in failures and time-outs show at once.
    EXPECT_EQ(gate.gate(fail(APIError::notAuthenticated()), FleetConnectionGate::searchKey, "/s", std::nullopt, t0),
              APIError::notAuthenticated().errorDescription());
    EXPECT_EQ(gate.gate(fail(APIError::transport("The request timed out.")), FleetConnectionGate::healthKey, "/h",
                        std::nullopt, t0),
              QString("Home didn't answer in 15 s."));
    // A cancellation keeps what is shown.
    EXPECT_EQ(gate.gate(fail(APIError::cancelled()), FleetConnectionGate::healthKey, "/h", std::nullopt, t0),
              QString("Home didn't answer in 15 s."));
    // A plain failure of a machine: hidden, then shown 8 s later.
    const MachineID ws("ws1");
    EXPECT_FALSE(gate.gate(fail(APIError::httpStatus(500, "x")), FleetConnectionGate::machineKey(ws), "/c", ws, t0));
    clock.advance(8'000);
    const std::optional<QString> shown =
        gate.gate(fail(APIError::httpStatus(500, "x")), FleetConnectionGate::machineKey(ws), "/c", ws, t0);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->startsWith("Couldn't reach WS1: ")) << shown->toStdString();
    EXPECT_EQ(gate.machineNotice(ws), shown);
    EXPECT_EQ(gate.policies().value(FleetConnectionGate::machineKey(ws)).consecutiveFailures, 2);

    // The rail notice: health before search, whatever order they were shown in.
    EXPECT_EQ(gate.railNotice(), QString("Home didn't answer in 15 s. \u00B7 ") + APIError::notAuthenticated().errorDescription());
    gate.gate(nullptr, FleetConnectionGate::healthKey, "/h", std::nullopt, t0);
    EXPECT_FALSE(gate.policies().contains(FleetConnectionGate::healthKey));
    EXPECT_EQ(gate.railNotice(), APIError::notAuthenticated().errorDescription());
}

} // namespace
