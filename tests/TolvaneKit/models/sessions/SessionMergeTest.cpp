// Joining terminal and chat sessions into one newest-first list.
#include "TolvaneKit/models/sessions/SessionMerge.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Builds a terminal row with its window count fixed at 1, as no case here depends on it.
ServerSession terminal(const char* name, const char* cli, const char* id, const char* title, qint64 created,
                       bool attached = false)
{
    return ServerSession{name, CLIKind(cli), id, title, created, attached, 1};
}

// Takes the CLI before the id to match terminal(), although ChatSession itself starts with the id.
// Keep the swap when editing: both are strings, so a mix-up is easy to overlook.
ChatSession chat(const char* cli, const char* id, const char* title, qint64 created)
{
    return ChatSession{id, cli, title, created, std::nullopt, std::nullopt};
}

// Matches on CLI and id together, since an id may repeat under another CLI. The result points into
// the list and is null when nothing matches.
const MergedSession* find(const QList<MergedSession>& rows, const char* cli, const char* id)
{
    for (const MergedSession& r : rows)
        if (r.cli.rawValue == QLatin1String(cli) && r.sessionID == QLatin1String(id)) return &r;
    return nullptr;
}

TEST(SessionMerge, Table)
{
    const QList<MergedSession> rows = SessionMerge::merge(
        {terminal("t-untitled", "claude", "u1", "", 100), terminal("t-own", "claude", "own", "own", 200, true),
         terminal("t-named", "codex", "named", "Terminal title", 300), terminal("t-dup", "gemini", "d", "first", 10),
         terminal("t-dup2", "gemini", "d", "second", 20)},
        {chat("claude", "own", "Chat title", 1'700'000'000'000LL), chat("codex", "named", "Chat other", 5),
         chat("claude", "lonely", "", 1'700'000'000LL), chat("opencode", "neg", "Neg", -50),
         chat("codex", "own", "Same id other CLI", 7)});

    // Ten inputs give seven rows: two chats join their terminals, and the two gemini terminals
    // with id "d" become one.
    ASSERT_EQ(rows.size(), 7);
    const MergedSession* untitled = find(rows, "claude", "u1");
    ASSERT_TRUE(untitled);
    EXPECT_EQ(untitled->title, "u1");
    EXPECT_EQ(untitled->tmuxName, "t-untitled");

    const MergedSession* own = find(rows, "claude", "own");
    ASSERT_TRUE(own);
    // The terminal's title is just its id, so the chat title wins. The chat time, 1700000000000
    // milliseconds, becomes 1700000000 seconds and replaces the terminal's 200.
    EXPECT_EQ(own->title, "Chat title");
    EXPECT_EQ(own->tmuxName, "t-own");
    EXPECT_TRUE(own->attached);
    EXPECT_EQ(own->created, 1'700'000'000);

    // A real terminal title beats the chat's, and the terminal's 300 stays because the chat's time
    // is earlier.
    EXPECT_EQ(find(rows, "codex", "named")->title, "Terminal title");
    EXPECT_EQ(find(rows, "codex", "named")->created, 300);

    const MergedSession* lonely = find(rows, "claude", "lonely");
    EXPECT_EQ(lonely->title, "lonely");
    EXPECT_FALSE(lonely->tmuxName);
    EXPECT_FALSE(lonely->attached);
    // This chat time is already small enough to be seconds, so it is not divided.
    EXPECT_EQ(lonely->created, 1'700'000'000);

    // Negative times are raised to 0. For a repeated terminal key, the later entry wins.
    EXPECT_EQ(find(rows, "opencode", "neg")->created, 0);
    EXPECT_EQ(find(rows, "gemini", "d")->tmuxName, "t-dup2");
    EXPECT_TRUE(find(rows, "codex", "own"));

    // Equal times are allowed, as the two claude rows at 1700000000 show.
    for (qsizetype i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1].created, rows[i].created);
    for (const MergedSession& r : rows) {
        EXPECT_FALSE(r.machine);
        EXPECT_FALSE(r.local);
    }
    EXPECT_TRUE(SessionMerge::merge({}, {}).isEmpty());
}

} // namespace
