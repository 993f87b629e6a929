// The transcript window: which rows show, freezing and loading earlier rows.
#include "EventBuilder.h"

#include "TolvaneKit/models/chat/ChatTranscriptWindow.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;
using Window = tolvane::ChatTranscriptWindow;

namespace {

// Row i has id "r<i>" and passes the filter unless listed as hidden.
QList<SessionConversationEvent> rows(int count)
{
    // The newest row is the last one, so in a list of 1000 the newest 300 are r700 to r999.
    QList<SessionConversationEvent> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) out << output(QStringLiteral("r%1").arg(i));
    return out;
}

// Lets every row through, so the counts depend only on the limit and on freezing.
const auto all = [](const SessionConversationEvent&) { return true; };

// Matches the ids made by rows. An index past the end, such as 9999, gives an id that no row has.
Window::RowID id(int i)
{
    return Window::RowID(QStringLiteral("r%1").arg(i));
}

} // namespace

// Runs a window with its default limit of 300 over lists of different lengths. Freezing can widen
// the result but never narrows it: frozen at 580 of 1000 gives 1000 - 580 = 420 rows, while frozen
// at 900 still gives 300.
TEST(TranscriptWindow, WhichRowsShow)
{
    struct Case {
        const char* name;
        int rows;
        std::optional<int> frozen; // index from the start
        int shown;
        // Null when no rows are expected, which skips the check of the first item; first() must
        // not be called on an empty list.
        const char* first;
        bool hasEarlier;
    };
    const Case cases[] = {
        {"no rows", 0, std::nullopt, 0, nullptr, false},
        {"exactly 300", 300, std::nullopt, 300, "r0", false},
        {"301", 301, std::nullopt, 300, "r1", true},
        {"frozen 420 from the newest", 1000, 580, 420, "r580", true},
        {"frozen at the very first row", 420, 0, 420, "r0", false},
        {"frozen within the newest 300", 1000, 900, 300, "r700", true},
        {"frozen row gone, 500 rows", 500, 9999, 300, "r200", true},
        {"frozen row gone, 250 rows", 250, 9999, 250, "r0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh window because a frozen row stays set between calls.
        Window w;
        if (c.frozen) w.readerFollows(false, id(*c.frozen));
        const auto latest = w.latest(rows(c.rows), all);
        EXPECT_EQ(latest.items.size(), c.shown);
        if (c.first) {
            EXPECT_EQ(latest.items.first().eventID, QString::fromLatin1(c.first));
        }
        EXPECT_EQ(latest.hasEarlier, c.hasEarlier);
    }
}

TEST(TranscriptWindow, FilterAndLimits)
{
    // A frozen row that fails the filter is treated as absent; filtered rows never count.
    const auto data = rows(1000);
    Window w;
    w.readerFollows(false, id(100));
    const auto even = [](const SessionConversationEvent& e) { return e.eventID.mid(1).toInt() % 2 == 0; };
    const auto latest = w.latest(data, even);
    EXPECT_EQ(latest.items.size(), 450); // back to r100: the even rows 100..998
    // r100 fails this filter, so the window falls back to its limit and shows the newest 300 of
    // the 500 odd rows.
    const auto odd = [](const SessionConversationEvent& e) { return e.eventID.mid(1).toInt() % 2 == 1; };
    EXPECT_EQ(w.latest(data, odd).items.size(), 300);

    // Limits below one are raised to one.
    EXPECT_EQ(Window(0).limit(), 1);
    EXPECT_EQ(Window(-5).limit(), 1);

    Window f;
    f.readerFollows(false, id(5));
    // While the reader is already frozen, a second call does not move the frozen row: r5 stays.
    // Following again clears it, whatever id is passed.
    f.readerFollows(false, id(7));
    EXPECT_EQ(f.frozenOldest(), id(5));
    f.readerFollows(true, id(9));
    EXPECT_FALSE(f.frozenOldest());
    // Ids of different kinds never match.
    Window kinds;
    kinds.readerFollows(false, Window::RowID(qint64(5)));
    EXPECT_EQ(kinds.latest(rows(500), all).items.size(), 300);
}

// Each load raises the limit by up to 300, capped at the number of rows: 300, 600, 900, then 1000.
TEST(TranscriptWindow, LoadEarlier)
{
    const auto data = rows(1000);
    Window following;
    following.loadEarlier(data, all, true);
    EXPECT_EQ(following.limit(), 600);
    EXPECT_EQ(following.latest(data, all).items.first().eventID, "r400");
    ASSERT_TRUE(following.keepVisible());
    // The row to keep in view is r700, the first one shown before the load. Its serial rises with
    // each load that adds rows, so two requests can be told apart.
    EXPECT_EQ(*following.keepVisible(), (Window::KeepVisible{id(700), 1, 300}));
    EXPECT_FALSE(following.frozenOldest());

    following.loadEarlier(data, all, true);
    EXPECT_EQ(following.keepVisible()->serial, 2);
    EXPECT_EQ(following.keepVisible()->id, id(400));
    following.loadEarlier(data, all, true);
    following.loadEarlier(data, all, true); // nothing left to add
    EXPECT_EQ(following.keepVisible()->serial, 3);
    EXPECT_EQ(following.limit(), 1000);
    // A call with false clears the earlier request even though there is nothing left to load.
    following.loadEarlier(data, all, false);
    EXPECT_FALSE(following.keepVisible());

    Window frozen;
    frozen.readerFollows(false, id(700));
    frozen.loadEarlier(data, all, false);
    // For a frozen reader the frozen row itself moves back, here from r700 to r400, and no row is
    // asked to be kept in view.
    EXPECT_EQ(frozen.frozenOldest(), id(400));
    EXPECT_EQ(frozen.limit(), 600);
    EXPECT_FALSE(frozen.keepVisible());

    Window empty;
    empty.loadEarlier({}, all, true);
    EXPECT_EQ(empty.limit(), 300);
    EXPECT_FALSE(empty.keepVisible());
}

// Uses a row type of its own with a key function and integer ids. With key 8 hidden, a limit of 3
// gives keys 6, 7 and 9; frozen at key 2 it gives 2 to 7 and 9, which is seven rows.
TEST(TranscriptWindow, GenericRows)
{
    struct Row {
        qint64 key;
        bool shown;
    };
    QList<Row> data;
    for (qint64 i = 0; i < 10; ++i) data.append(Row{i, i != 8});
    Window w(3);
    const auto shown = [](const Row& r) { return r.shown; };
    const auto key = [](const Row& r) { return r.key; };
    const auto latest = w.latest(data, shown, key);
    ASSERT_EQ(latest.items.size(), 3);
    EXPECT_EQ(latest.items[0].key, 6);
    EXPECT_EQ(latest.items[2].key, 9);
    w.readerFollows(false, Window::RowID(qint64(2)));
    EXPECT_EQ(w.latest(data, shown, key).items.size(), 7);
}
