/*
 * Checks how dragging a helper model row picks its new place and how the drop becomes an order to
 * send. Row frames have to be taken before a drag, because a row without one cannot be dragged.
 * Each update then sets the dragged key, the offset and the target index, from which the insertion
 * slot follows, and finishing returns the reordered rows or nothing and puts the state back to
 * rest. The order logic turns the moved flash rows and the full list into a request body and an
 * optimistic list. Rows are matched by a key made of cli and id.
 */
#include "TolvaneKit/models/helpermodels/HelperModelDragState.h"
#include "TolvaneKit/models/helpermodels/HelperModelOrderLogic.h"
#include "TolvaneKit/models/helpermodels/HelperModelRules.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// The cli is fixed at "c", so a row's key is "c:" and its id, which is how the frames and drags
// below refer to it.
HelperModelRow dragRow(const QString& id, const QString& tier = QStringLiteral("flash"), std::optional<qint64> rank = {},
                       qint64 priority = 0)
{
    HelperModelRow row;
    row.cli = QStringLiteral("c");
    row.id = id;
    row.label = id;
    row.tier = tier;
    row.rank = rank;
    row.priority = priority;
    row.enabled = true;
    return row;
}

QStringList dragIDs(const QList<HelperModelRow>& rows)
{
    QStringList out;
    for (const HelperModelRow& r : rows) out << r.id;
    return out;
}

/// Three rows 40 high, 10 apart: midpoints 20, 70, 120.
struct DragFixture {
    QList<HelperModelRow> rows{dragRow("A"), dragRow("B"), dragRow("C")};
    HelperModelDragState state;
    // The frames are handed over before any drag begins, since they are refused while one is
    // running.
    DragFixture()
    {
        state.takeFrames({{"c:A", QRectF(0, 0, 300, 40)}, {"c:B", QRectF(0, 50, 300, 40)}, {"c:C", QRectF(0, 100, 300, 40)}});
    }
};

} // namespace

TEST(HelperModelDrag, AMidpointIsPassedOnlyWhenStrictlyLess)
{
    // The target is the row's index after the move, while the slot is the gap in the list as it
    // stands. Moving A from 0 to 1 therefore marks slot 2, below B; moving up, both numbers agree.
    // A row that stays in place has no slot.
    struct Case {
        const char* key;
        double translation;
        qsizetype target;
        std::optional<qsizetype> slot;
    };
    const QList<Case> cases{
        {"c:A", 49.9, 0, std::nullopt}, // centre 69.9: B's midpoint 70 not passed
        {"c:A", 50, 0, std::nullopt},   // exactly at the midpoint: not passed
        {"c:A", 50.1, 1, 2},            // past B: lands after B, indicator below B
        {"c:B", 1000, 2, 3},            // far below the list: the end
        {"c:C", -1000, 0, 0},           // far above: the top
    };
    for (const Case& c : cases) {
        DragFixture f;
        f.state.updateDrag(c.key, c.translation, f.rows);
        EXPECT_EQ(f.state.targetIndex, c.target) << c.key << " " << c.translation;
        EXPECT_EQ(f.state.insertionSlot(f.rows), c.slot) << c.key << " " << c.translation;
        // The offset keeps the raw translation, even 1000 beyond the list; only the target index
        // is limited to the rows.
        EXPECT_EQ(f.state.dragOffsetY, c.translation);
    }
}

TEST(HelperModelDrag, OneDragOverManyRowsCountsEveryMidpointItPassed)
{
    // Rows of uneven heights, two sharing a midpoint, rows out of frame order
    // and one with no frame at all: every move of one drag passes exactly the
    // other rows whose resting midpoint is strictly less than the moved centre.
    QList<HelperModelRow> rows;
    QHash<QString, QRectF> frames;
    for (int i = 0; i < 12; ++i) {
        rows.append(dragRow(QStringLiteral("R%1").arg(i)));
        if (i == 7) continue; // no frame: never passed
        // Row 4's midpoint (135) is row 3's; row 9 rests near the top, out of order.
        const double top = i == 4 ? 125 : i == 9 ? 20 : 40.0 * i;
        // Heights of 30 and 20 make the shared midpoint: row 3 is 120 + 15 and row 4 is 125 + 10,
        // both 135. Row 9 has its midpoint at 35, between rows 0 and 1.
        frames.insert(rows.last().rowKey(), QRectF(0, top, 300, i % 3 == 0 ? 30 : 20));
    }
    // These are the first row, one that shares a midpoint, the one out of frame order and the
    // last.
    for (const int dragged : {0, 4, 9, 11}) {
        HelperModelDragState state;
        state.takeFrames(frames);
        const QString key = rows.at(dragged).rowKey();
        const double centre = frames.value(key).center().y();
        // Steps of 2.5 are exact in binary and land on ties: row 0 rests at 15, so a move of 35
        // puts it exactly on row 1's midpoint of 50, which must not count.
        for (double t = -500; t <= 500; t += 2.5) {
            state.updateDrag(key, t, rows);
            // The expected index is counted afresh from the frames for each move, so nothing
            // carried over from an earlier update can hide in it.
            qsizetype passed = 0;
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const auto frame = frames.constFind(rows.at(i).rowKey());
                if (i != dragged && frame != frames.constEnd() && frame->center().y() < centre + t) ++passed;
            }
            ASSERT_EQ(state.targetIndex, std::min(passed, rows.size() - 1)) << "row " << dragged << " moved by " << t;
        }
    }
}

TEST(HelperModelDrag, SuccessiveMovesOfOneDragFollowTheRowTheyAreFor)
{
    DragFixture f;
    const QList<HelperModelRow> ab{dragRow("A"), dragRow("B")};
    struct Move {
        const char* key;
        double translation;
        // The moves point at the row lists instead of copying them, so both lists must outlive
        // this table.
        const QList<HelperModelRow>* rows;
        qsizetype target;
        std::optional<qsizetype> slot;
    };
    // Translations are measured from the row's resting place, not from the previous move: -10
    // after 110.1 puts A at 10, back in its own place. With C gone, B at 130 passes only A and
    // stays at index 1, although C's frame is still held.
    const QList<Move> moves{
        {"c:A", 60, &f.rows, 1, 2},
        {"c:A", 110.1, &f.rows, 2, 3},
        {"c:A", -10, &f.rows, 0, std::nullopt},
        // Another handle's move: B's own centre (70) moves, not A's.
        {"c:B", 60, &f.rows, 2, 3},
        {"c:B", -60, &f.rows, 0, 0},
        // The rows changed under the drag (C gone): B is found again in the new list.
        {"c:B", 60, &ab, 1, std::nullopt},
        {"c:A", 60, &ab, 1, 2},
    };
    for (const Move& m : moves) {
        f.state.updateDrag(m.key, m.translation, *m.rows);
        EXPECT_EQ(f.state.draggingKey, QString::fromLatin1(m.key)) << m.key << " " << m.translation;
        EXPECT_EQ(f.state.targetIndex, m.target) << m.key << " " << m.translation;
        EXPECT_EQ(f.state.insertionSlot(*m.rows), m.slot) << m.key << " " << m.translation;
    }
}

TEST(HelperModelDrag, FramesFreezeWhileDraggingAndFinishingMovesOrSendsNothing)
{
    DragFixture f;
    f.state.updateDrag("c:A", 60, f.rows);
    // The return value tells whether the frames were accepted; a refused set leaves the old three
    // in force.
    EXPECT_FALSE(f.state.takeFrames({})) << "frames stay frozen during a drag";
    EXPECT_EQ(f.state.frames.size(), 3);
    // A's centre moves from 20 to 80 and passes B at 70, so it drops from index 0 to 1.
    const auto moved = f.state.finishDrag("c:A", f.rows);
    ASSERT_TRUE(moved);
    EXPECT_EQ(dragIDs(*moved), (QStringList{"B", "A", "C"}));
    EXPECT_FALSE(f.state.dragging());
    EXPECT_EQ(f.state.dragOffsetY, 0);

    DragFixture still;
    // B at 75 passes only A, so its target is its own index.
    still.state.updateDrag("c:B", 5, still.rows);
    EXPECT_FALSE(still.state.finishDrag("c:B", still.rows)) << "a drop in place sends nothing";

    HelperModelDragState unknown;
    unknown.updateDrag("c:A", 100, f.rows);
    EXPECT_FALSE(unknown.dragging()) << "a row without a frame leaves the state at rest";
    EXPECT_FALSE(unknown.finishDrag("c:A", f.rows));
}

TEST(HelperModelDrag, MovesStayInRangeAndBodiesListEveryKeyOnce)
{
    const QList<HelperModelRow> abcd{dragRow("A"), dragRow("B"), dragRow("C"), dragRow("D")};
    // The destination is an index in the finished list: A moved to 2 ends up third.
    EXPECT_EQ(dragIDs(HelperModelOrderLogic::moveFlashRows(abcd, 0, 2)), (QStringList{"B", "C", "A", "D"}));
    // An equal, negative or past-the-end index returns the list unchanged; with four rows, 4 is
    // already one too far.
    for (const auto& [from, to] : QList<std::pair<qsizetype, qsizetype>>{{1, 1}, {-1, 0}, {0, 4}, {4, 0}})
        EXPECT_EQ(HelperModelOrderLogic::moveFlashRows(abcd, from, to), abcd) << from << "->" << to;

    // F1, F2 with O1 (rank 1) and O2 (no rank, priority 5); F2 moved above F1.
    const QList<HelperModelRow> all{dragRow("F1", "flash", {}, 1), dragRow("O2", "strong", {}, 5), dragRow("F2", "flash", {}, 2),
                                    dragRow("O1", "strong", 1, 9)};
    // Sorting keeps only the flash rows, F1 then F2 by priority, so moving index 1 to 0 puts F2
    // first.
    const QList<HelperModelRow> flash = HelperModelRules::sortedFlashRows(all);
    const QList<HelperModelRow> newOrder = HelperModelOrderLogic::moveFlashRows(flash, 1, 0);
    // The body lists the flash rows in their new order and then the others. O1 precedes O2 because
    // it has a rank, although its priority number is higher.
    const HelperModelReorderBody body = HelperModelOrderLogic::buildReorderBody(newOrder, all);
    QStringList sent;
    for (const auto& item : body.order) sent << item.id;
    EXPECT_EQ(sent, (QStringList{"F2", "F1", "O1", "O2"}));
    const QJsonObject json = QJsonDocument::fromJson(body.toJsonBytes()).object();
    EXPECT_EQ(json.value("action").toString(), "reorder");
    EXPECT_EQ(json.value("order").toArray().at(0).toObject(), (QJsonObject{{"cli", "c"}, {"id", "F2"}}));
    const QList<HelperModelRow> shown = HelperModelOrderLogic::applyOptimisticOrder(newOrder, all);
    EXPECT_EQ(dragIDs(shown), (QStringList{"F2", "F1", "O1", "O2"}));
    // Ranks run from 1 across the whole list, so O1 and O2 are renumbered to 3 and 4 and marked as
    // user ordered too.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].rank, i + 1);
        EXPECT_EQ(shown[i].userOrdered, true);
    }
    const QList<HelperModelRow> twice{dragRow("F1"), dragRow("F2"), dragRow("F1")};
    EXPECT_EQ(HelperModelOrderLogic::buildReorderBody(twice, twice).order.size(), 2) << "a key present twice is sent once";
}
