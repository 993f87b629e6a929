// What the speed screen shows for spans, networks and durations.
#include "TolvaneKit/diagnostics/ConnectionSpeedLabels.h"

#include <gtest/gtest.h>

using namespace tolvane;
namespace TC = tolvane::ConnectionTraceContract;

TEST(ConnectionSpeedLabelsTest, DurationsAreWholeMillisecondsBelowASecondAndTenthsOfSecondsAbove)
{
    // The unit is chosen before rounding: 999.6 is below 1000 and so becomes "1000ms", while 1000
    // itself becomes "1.0s". Halves round up here, 87.5 giving "88ms", and 61234 is cut to one
    // decimal as "61.2s".
    const QList<std::pair<double, const char*>> cases{
        {0, "0ms"},        {87.4, "87ms"},    {87.5, "88ms"},    {999.4, "999ms"},  {999.6, "1000ms"},
        {1000, "1.0s"},    {1530, "1.5s"},    {61234, "61.2s"},  {0.4, "0ms"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(ConnectionSpeedLabels::ms(value), QString::fromLatin1(text));
    }
}

TEST(ConnectionSpeedLabelsTest, EverySpanOfTheVocabularyHasItsName)
{
    QStringList names;
    for (const auto span : TC::allSpans()) names.append(ConnectionSpeedLabels::friendly(TC::toString(span)));
    for (const auto span : TC::allSpeedtestSpans()) names.append(ConnectionSpeedLabels::friendly(TC::toString(span)));
    // Pins both the wording and the order, with the ordinary spans first and the speed test's
    // after them. A span added to either list fails here until its name is added.
    EXPECT_EQ(names, (QStringList{"Tap to request", "Session list", "History first page", "History render", "Terminal connect",
                                  "First frame", "Replay bytes", "Reconnect attempt", "Ready total", "Ping", "1 MB download",
                                  "Open cycle", "Speed test total"}));
    // A key without a friendly name is shown as it is, so custom spans remain readable.
    EXPECT_EQ(ConnectionSpeedLabels::friendly("custom_step"), "custom_step");
    EXPECT_EQ(ConnectionSpeedLabels::friendly("Ready_Total"), "Ready_Total") << "exact keys only";
}

// Walks every network type in the contract's order, so a new type needs a name here too.
TEST(ConnectionSpeedLabelsTest, NetworkNames)
{
    QStringList names;
    for (const auto type : TC::allNetworkTypes()) names.append(ConnectionSpeedLabels::networkName(type));
    EXPECT_EQ(names, (QStringList{"Wi-Fi", "Cellular", "Wired", "Unknown network"}));
}
