// The dragged row's picture follows the pointer at most once a frame on the
// injected clock: a move within a frame waits and then goes to the latest
// place asked for, a move after a pause goes at once, the last place is
// always reached, and a dismissed picture's waiting move never happens.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelDragImage.h"

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include <memory>
#include <optional>

namespace tolvane {
namespace {

TEST(HelperModelFramePacing, WaitsOutTheRestOfAFrameSinceTheLastMove)
{
    const qint64 frame = HelperModelFramePacing::frameMs;
    struct Case {
        std::optional<qint64> last;
        qint64 now;
        qint64 wait;
    };
    const Case cases[] = {
        {std::nullopt, 5, 0}, // never moved
        {100, 100, frame},    // moved this very moment
        {100, 101, frame - 1},
        {100, 100 + frame - 1, 1},
        {100, 100 + frame, 0}, // a whole frame later
        {100, 100 + 10 * frame, 0},
        {100, 90, 0}, // a clock that reads earlier never holds the picture back
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelperModelFramePacing::waitMs(c.last, c.now), c.wait)
            << "last " << c.last.value_or(-1) << " now " << c.now;
}

class HelperModelDragImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.resize(300, 200);
        row.setParent(&owner);
        row.setGeometry(10, 10, 200, 40);
        owner.show();
        QApplication::processEvents();
        image = std::make_unique<HelperModelDragImage>(&clock, &owner);
        image->showRow(&row, QPoint(100, 100));
        QApplication::processEvents();
    }
    void TearDown() override { image.reset(); }

    ManualClock clock;
    QWidget owner;
    QWidget row;
    std::unique_ptr<HelperModelDragImage> image;
};

TEST_F(HelperModelDragImageTest, FollowsAtMostOnceAFrameAndEndsWhereThePointerStopped)
{
    struct Step {
        qint64 advanceMs; // before the move
        int y;            // where the move asks the picture to be
        int shownY;       // where the window is after it
        bool pending;
    };
    // 100 at t 0 (shown). A 125 Hz mouse: every other move lands, each at the
    // frame after the last move, on the latest place asked for by then.
    const Step mouse125Hz[] = {
        {8, 110, 100, true},  // t 8: within the frame of the showing
        {8, 120, 110, true},  // t 16: the frame comes first and takes 110; 120 waits for t 32
        {8, 130, 110, true},  // t 24: still waiting, now for 130
        {8, 140, 130, true},  // t 32
        {40, 150, 150, false}, // t 72: after a pause the move goes at once
        {1, 150, 150, false},  // asked to stay: nothing waits
        {1, 151, 150, true},
        {1, 152, 150, true},
        {1, 153, 150, true},
    };
    for (const Step& s : mouse125Hz) {
        clock.advance(s.advanceMs);
        image->follow(QPoint(100, s.y));
        EXPECT_EQ(image->pos(), QPoint(100, s.shownY)) << "asked for " << s.y;
        EXPECT_EQ(image->movePending(), s.pending) << "asked for " << s.y;
        EXPECT_EQ(image->wantedPos(), QPoint(100, s.y));
    }
    EXPECT_EQ(clock.pendingSleepers(), 1) << "one waiting move, however many moves came";
    clock.advance(HelperModelFramePacing::frameMs);
    EXPECT_EQ(image->pos(), QPoint(100, 153)) << "the last place is reached at the next frame";
    EXPECT_FALSE(image->movePending());
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST_F(HelperModelDragImageTest, AThousandHertzMouseMovesTheWindowOnceAFrame)
{
    int moves = 0;
    QPoint at = image->pos();
    const int mouseMoves = 160;
    for (int i = 1; i <= mouseMoves; ++i) {
        clock.advance(1);
        image->follow(QPoint(100, 100 + i));
        if (image->pos() != at) {
            at = image->pos();
            ++moves;
        }
    }
    EXPECT_EQ(moves, mouseMoves / int(HelperModelFramePacing::frameMs));
    clock.advance(HelperModelFramePacing::frameMs);
    EXPECT_EQ(image->pos(), QPoint(100, 100 + mouseMoves));
}

TEST_F(HelperModelDragImageTest, ADismissedPictureDropsItsWaitingMove)
{
    clock.advance(4);
    image->follow(QPoint(100, 180));
    ASSERT_TRUE(image->movePending());
    image->dismiss();
    EXPECT_FALSE(image->isVisible());
    EXPECT_FALSE(image->movePending());
    EXPECT_EQ(clock.pendingSleepers(), 0) << "the waiting move's sleep ended with the drag";
    clock.advance(HelperModelFramePacing::frameMs);
    QApplication::processEvents();
    EXPECT_EQ(image->pos(), QPoint(100, 100));
    EXPECT_FALSE(image->isVisible());

    // Shown again for the next drag, it starts where that drag's row is and paces from there.
    image->showRow(&row, QPoint(40, 40));
    EXPECT_EQ(image->pos(), QPoint(40, 40));
    image->follow(QPoint(40, 60));
    EXPECT_EQ(image->pos(), QPoint(40, 40));
    clock.advance(HelperModelFramePacing::frameMs);
    EXPECT_EQ(image->pos(), QPoint(40, 60));
}

TEST_F(HelperModelDragImageTest, APictureDeletedWithAWaitingMoveLeavesNoSleeperBehind)
{
    clock.advance(4);
    image->follow(QPoint(100, 130));
    ASSERT_EQ(clock.pendingSleepers(), 1);
    image.reset();
    EXPECT_EQ(clock.pendingSleepers(), 0);
    clock.advance(HelperModelFramePacing::frameMs); // nothing left to wake
}

} // namespace
} // namespace tolvane
