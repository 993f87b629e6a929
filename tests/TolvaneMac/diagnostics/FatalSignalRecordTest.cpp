/*
 * Turns text records of a fatal signal into crash payloads and feeds time pairs to a hang
 * detector, without starting the app. A record is the output of header() followed by signal, time
 * and stack lines, and payload() gives a crash or nothing for it. The detector takes the current
 * time and the time of the last answer, in milliseconds, and returns a length when a hang ends.
 */
#include "TolvaneKit/diagnostics/CrashStackSummary.h"
#include "TolvaneMac/diagnostics/FatalSignalRecord.h"
#include "TolvaneMac/diagnostics/HangWatchdog.h"
#include "TolvaneMac/diagnostics/MacCrashReporter.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(FatalSignalRecord, ARecordWithASignalBecomesOneCrashPayload)
{
    // The offset 0x1a2b is 6699 in decimal. The line with a symbol name yields a question mark as
    // its offset, and a line of no known shape keeps its text as the name.
    const QByteArray record = FatalSignalRecord::header({"Debian 12", "1.0", "7"}) +
                              "signal=11\ntimeMs=1800000000250\n"
                              "/opt/tolvane/tolvane-desktop(+0x1a2b)[0x55d0aa001a2b]\n"
                              "/lib/x86_64-linux-gnu/libc.so.6(__libc_start_main+0x85)[0x7f0000029d90]\n"
                              "garbage line\n";
    const std::optional<DiagnosticPayload> payload = FatalSignalRecord::payload(record);
    ASSERT_TRUE(payload);
    ASSERT_EQ(payload->crashes.size(), 1);
    const CrashDiagnostic& crash = payload->crashes.first();
    EXPECT_EQ(crash.signal, 11);
    EXPECT_EQ(crash.metadata.applicationVersion, "1.0");
    EXPECT_EQ(crash.metadata.applicationBuildVersion, "7");
    EXPECT_EQ(crash.metadata.osVersion, "Debian 12");
    EXPECT_EQ(payload->timeStampEnd, QDateTime::fromMSecsSinceEpoch(1'800'000'000'250, Qt::UTC));
    // Innermost first, named by binary and offset where the line has one.
    EXPECT_EQ(MacCrashReporter::topFrameNames(crash.callStackTree), (QStringList{"tolvane-desktop+6699", "libc.so.6+?", "garbage line+?"}));
}

TEST(FatalSignalRecord, RecordsWithoutASignalOrOfAnotherShapeGiveNothing)
{
    const QByteArray header = FatalSignalRecord::header({"os", "1.0", "7"});
    EXPECT_FALSE(FatalSignalRecord::payload(header));                          // a clean run
    EXPECT_FALSE(FatalSignalRecord::payload(header + "signal=11\n"));          // cut before the time
    EXPECT_FALSE(FatalSignalRecord::payload(header + "signal=999\ntimeMs=5\n")); // no such signal
    EXPECT_FALSE(FatalSignalRecord::payload("something else\nsignal=11\ntimeMs=5\n"));
    EXPECT_FALSE(FatalSignalRecord::payload(QByteArray()));
    // Header values cannot add lines of their own.
    const std::optional<DiagnosticPayload> p =
        FatalSignalRecord::payload(FatalSignalRecord::header({"os\nsignal=4", "1.0", "7"}) + "signal=6\ntimeMs=100\n");
    ASSERT_TRUE(p);
    // Had the newline in the system name survived, a line signal=4 would stand before the real
    // one.
    EXPECT_EQ(p->crashes.first().signal, 6);
}

TEST(HangDetector, AHangBeginsAfterTheThresholdAndEndsAtTheNextAnswer)
{
    HangDetector detector(2000);
    EXPECT_FALSE(detector.observe(1000, 900));
    // 2899 - 900 is 1999, one short of the threshold. At 2900 the hang begins, but the call still
    // returns nothing.
    EXPECT_FALSE(detector.observe(2899, 900));
    EXPECT_FALSE(detector.inHang());
    EXPECT_FALSE(detector.observe(2900, 900));
    EXPECT_TRUE(detector.inHang());
    EXPECT_FALSE(detector.observe(6000, 900)); // still silent
    // The length runs from the last answer before the silence to the new one, 6050 - 900 = 5150,
    // not to the moment of observing.
    EXPECT_EQ(detector.observe(6100, 6050), 5150);
    EXPECT_FALSE(detector.inHang());
    EXPECT_FALSE(detector.observe(6500, 6400));
}
