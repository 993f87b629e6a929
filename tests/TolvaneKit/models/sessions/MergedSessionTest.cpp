#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"
#include "TolvaneKit/models/sessions/MergedSession.h"

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

TEST(MergedSession, PermissionsTable)
{
    struct Case {
        const char* cli;
        bool tmux;
        bool machine;
        bool local;
        bool conversation;
        bool readOnly;
        bool control; // remote control and runtime kill alike
    };
    const Case cases[] = {
        {"openrouter", false, false, false, true, false, false},
        {"openrouter", true, true, false, true, false, false},
        {"openrouter", true, false, false, true, false, false},
        {"opencode", false, false, false, true, true, true},
        {"opencode", false, false, true, true, true, false},
        {"opencode", true, false, false, false, true, true},
        {"opencode", false, true, false, false, true, true},
        {"opencode", true, true, true, false, true, false},
        {"claude", false, false, false, true, false, false},
        {"claude", false, false, true, true, false, false},
        {"claude", true, false, false, false, true, true},
        {"claude", false, true, false, false, true, true},
        {"claude", true, true, true, false, true, false},
        {"OpenCode", false, false, false, true, false, false}, // compared exactly
    };
    for (const Case& c : cases) {
        MergedSession m;
        m.cli = CLIKind(QString::fromUtf8(c.cli));
        m.sessionID = QStringLiteral("s1");
        if (c.tmux) m.tmuxName = m.cli.rawValue + QStringLiteral("-s1");
        if (c.machine) m.machine = MachineID("studio");
        m.local = c.local;
        const std::string name = std::string(c.cli) + (c.tmux ? " tmux" : "") + (c.machine ? " machine" : "") +
                                 (c.local ? " local" : "");
        EXPECT_EQ(m.opensAsConversation(), c.conversation) << name;
        EXPECT_EQ(m.permitsReadOnlyView(), c.readOnly) << name;
        EXPECT_EQ(m.permitsRemoteControl(), c.control) << name;
        EXPECT_EQ(m.permitsRuntimeKill(), c.control) << name;
    }
}

TEST(MergedSession, IdentityNamesAndDates)
{
    MergedSession m{.tmuxName = std::nullopt, .cli = CLIKind::codex(), .sessionID = "abc", .title = "abc", .created = 0};
    EXPECT_EQ(m.location(), MachineID::server());
    EXPECT_EQ(m.id(), "server|codex|abc");
    EXPECT_FALSE(m.isNamed());
    EXPECT_EQ(m.displayTitle(), "Untitled Codex session");
    EXPECT_EQ(m.createdDate(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc()));

    MergedSession onServer = m;
    onServer.machine = MachineID::server();
    EXPECT_EQ(onServer.id(), m.id());
    EXPECT_NE(onServer, m);

    m.title = QStringLiteral("ABC");
    EXPECT_TRUE(m.isNamed());
    EXPECT_EQ(m.displayTitle(), "ABC");
    m.title.clear();
    EXPECT_EQ(m.displayTitle(), "Untitled Codex session");
}

TEST(MergedSession, OrganisationQuestionsReadOnlyTheEntry)
{
    const auto entry = [](const char* json) { return decodeText<SessionOrganizationEntry>(json); };
    const SessionOrganizationEntry pinnedAgent =
        entry(R"({"cli":"claude","id":"s1","kind":"agent","pinned":true,"archivedAt":"2025-01-01"})");
    const SessionOrganizationEntry plain = entry(R"({"cli":"claude","id":"s1","kind":"conversation","archivedAt":""})");
    EXPECT_TRUE(MergedSession::isAgent(&pinnedAgent));
    EXPECT_TRUE(MergedSession::isPinned(&pinnedAgent));
    EXPECT_TRUE(MergedSession::isArchived(&pinnedAgent));
    EXPECT_FALSE(MergedSession::isAgent(&plain));
    EXPECT_FALSE(MergedSession::isPinned(&plain));
    EXPECT_FALSE(MergedSession::isArchived(&plain));
    EXPECT_FALSE(MergedSession::isAgent(nullptr));
    EXPECT_FALSE(MergedSession::isPinned(nullptr));
    EXPECT_FALSE(MergedSession::isArchived(nullptr));
}
