/*
 * Checks the attachment size limit: bytes converted to whole megabytes, the messages built from
 * that number, and the longest video that fits at given bit rates. Sizes are rounded up, and the
 * messages show both the file and the limit in that same unit.
 */
#include "TolvaneKit/models/SessionAttachmentKind.h"
#include "TolvaneKit/models/SessionAttachmentLimits.h"

#include <gtest/gtest.h>

using namespace tolvane;
namespace L = SessionAttachmentLimits;

TEST(SessionAttachmentLimits, MegabytesRoundUp)
{
    EXPECT_EQ(L::megabytes(26'214'400), 25);
    // One megabyte is 1'048'576 bytes and 25 of them are 26'214'400, so a single byte more counts
    // as 26. Rounding down would make a message call an oversized file 25 MB against a limit of 25
    // MB.
    EXPECT_EQ(L::megabytes(26'214'401), 26);
    EXPECT_EQ(L::megabytes(1), 1);
    EXPECT_EQ(L::megabytes(0), 0);
    EXPECT_EQ(L::megabytes(1'048'576), 1);
    EXPECT_EQ(L::megabytes(1'048'577), 2);
}

TEST(SessionAttachmentLimits, Texts)
{
    EXPECT_EQ(L::tooBigMessage(std::nullopt, L::chatBytes), "This file is too big. The limit is 25 MB.");
    EXPECT_EQ(L::tooBigMessage(31'457'280, L::chatBytes), "This file is too big (30 MB). The limit is 25 MB.");
    EXPECT_EQ(L::videoStillTooBigMessage(27'000'000, L::chatBytes), "This video is 26 MB after compressing. The limit is 25 MB.");
    EXPECT_EQ(L::videoDurationUnreadableMessage(L::chatBytes),
              "Tolvane could not read this video's length, so it could not shrink it under 25 MB.");
    EXPECT_EQ(L::videoTooLongMessage(L::chatBytes, 120'000, 64'000),
              "This video is too long to send. Videos up to about 16 minutes fit the 25 MB limit. Trim it and try again.");
    const SessionAttachmentTooBigError error(31'457'280, L::chatBytes);
    EXPECT_EQ(error.errorDescription(), "This file is too big (30 MB). The limit is 25 MB.");
    EXPECT_EQ(error, SessionAttachmentTooBigError(31'457'280, L::chatBytes));
}

TEST(SessionAttachmentLimits, LongestVideoThatFits)
{
    // The results fit 85 percent of the size taken as bits: 26'214'400 * 8 * 0.85 / 184'000 is
    // about 968 s, or 16 whole minutes.
    EXPECT_EQ(L::maxVideoMinutes(L::chatBytes, 120'000, 64'000), 16);
    EXPECT_EQ(L::maxVideoMinutes(L::chatBytes, 500'000, 64'000), 5);
    // Only about 9 s would fit at this rate, but the result is raised to 1 minute.
    EXPECT_EQ(L::maxVideoMinutes(L::chatBytes, 20'000'000, 128'000), 1);
    EXPECT_EQ(L::maxVideoMinutes(L::chatBytes, 0, 0), 2970965); // a total below 1 counts as 1
}

TEST(SessionAttachmentKind, RawValuesAreExact)
{
    EXPECT_EQ(sessionAttachmentKindFromString("screenshot"), SessionAttachmentKind::screenshot);
    EXPECT_EQ(sessionAttachmentKindFromString("Screenshot"), std::nullopt);
    EXPECT_EQ(toString(SessionAttachmentKind::photo), "photo");
}
