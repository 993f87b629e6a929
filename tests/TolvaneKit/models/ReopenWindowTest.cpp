/*
 * Pins how the choice of which sessions reopen after a restart is read from and written to JSON
 * and plain strings, along with its labels. Reading JSON is tolerant and falls back to days7,
 * while writing gives one fixed form per value, and a loop over the listed values ties the two
 * directions together.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/ReopenWindow.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(ReopenWindow, ReadsEveryValueWithoutFailing)
{
    // The value 30 may come as a number, a whole-valued decimal or a string. Unknown numbers,
    // wrong case and other JSON types give days7 instead of an error.
    const std::pair<const char*, ReopenWindow> cases[] = {
        {"7", ReopenWindow::days7},       {"14", ReopenWindow::days7},     {"0", ReopenWindow::days7},
        {"-30", ReopenWindow::days7},     {"30.5", ReopenWindow::days7},   {"1e300", ReopenWindow::days7},
        {"30", ReopenWindow::days30},     {"30.0", ReopenWindow::days30},  {"\"30\"", ReopenWindow::days30},
        {"\"all\"", ReopenWindow::all},   {"\"none\"", ReopenWindow::off}, {"\"off\"", ReopenWindow::days7},
        {"\"days30\"", ReopenWindow::days7}, {"\"7\"", ReopenWindow::days7}, {"\"All\"", ReopenWindow::days7},
        {"true", ReopenWindow::days7},    {"{}", ReopenWindow::days7},     {"[30]", ReopenWindow::days7},
        {"null", ReopenWindow::days7},
    };
    for (const auto& [json, window] : cases) EXPECT_EQ(reopenWindowFromJson(json::parse(json)), window) << json;
}

TEST(ReopenWindow, WritesItsJsonFormAndRoundTrips)
{
    EXPECT_EQ(allReopenWindows(),
              (QList<ReopenWindow>{ReopenWindow::days7, ReopenWindow::days30, ReopenWindow::all, ReopenWindow::off}));
    QStringList written;
    for (ReopenWindow w : allReopenWindows()) {
        written << QString::fromUtf8(json::toBytes(reopenWindowToJson(w)));
        EXPECT_EQ(reopenWindowFromJson(reopenWindowToJson(w)), w);
        EXPECT_EQ(reopenWindowFromString(toString(w)), w);
    }
    // The day counts are written as bare numbers and the rest as quoted strings, in the order of
    // allReopenWindows.
    EXPECT_EQ(written, (QStringList{"7", "30", "\"all\"", "\"none\""}));
    EXPECT_EQ(toString(ReopenWindow::off), "off");
    // off has two spellings, "off" as a string name and "none" in JSON, and neither reader
    // recognises the other's.
    EXPECT_FALSE(reopenWindowFromString("none"));
    EXPECT_EQ(label(ReopenWindow::days7), "Used in the last 7 days (recommended)");
    EXPECT_EQ(label(ReopenWindow::days30), "Used in the last 30 days");
    EXPECT_EQ(label(ReopenWindow::all), "All sessions");
    EXPECT_EQ(label(ReopenWindow::off), "None (keep them saved)");
    EXPECT_EQ(reopenWindowTitle(), "Reopen sessions after a restart");
    EXPECT_EQ(reopenWindowHelp(),
              "Pinned sessions always come back. Sessions you skip stay saved, and you can open them again any time.");
}
