// The tray menu over a private tmux server (tmux -L): the session count, at
// most eight session items, the fleet items and Quit.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/terminal/TmuxCommands.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "TolvaneMac/tray/MenuBarContent.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QMenu>

using namespace tolvane;

namespace {

/// A tmux server of its own, on a socket name no other test uses.
class PrivateTmux {
public:
    // Id128 gives the UUID as bare hex digits without braces or dashes, and the first twelve keep
    // the socket name short while still telling parallel runs apart.
    PrivateTmux() : m_socket("tolvane-tray-" + QUuid::createUuid().toString(QUuid::Id128).left(12)) {}
    // The server is started detached and holds sessions that sleep for ten minutes, so without
    // this it would stay behind after the test process ends.
    ~PrivateTmux() { run({"kill-server"}); }
    static bool available() { return !QStandardPaths::findExecutable("tmux").isEmpty(); }
    CommandResult run(QStringList arguments) const
    {
        // "-L" is an option of tmux itself, not of a subcommand, so it has to stand before the
        // arguments.
        return TmuxCommands::run(TmuxCommands::tmuxProgram(), QStringList{"-L", m_socket} + arguments, 10000);
    }
    bool startSession(const QString& name) const
    {
        // "-d" creates the session without attaching, so no terminal is needed, and the first such
        // call also starts the server. A session ends when its command does, so "sleep 600" keeps
        // it listed for the length of the test.
        return run({"new-session", "-d", "-s", name, "-x", "80", "-y", "24", "sleep 600"}).status == 0;
    }
    /// The store's listing, aimed at this server.
    TmuxStore::ListSessions lister() const
    {
        // The lambda captures a copy of the name, not this object. It reads that copy only before
        // the co_await; afterwards the coroutine works on its own locals, keys and result.
        const QString socket = m_socket;
        return [socket]() -> QCoro::Task<TmuxListResult> {
            const QStringList keys = TmuxCommands::clis();
            auto run = TmuxCommands::runAsync(TmuxCommands::tmuxProgram(), QStringList{"-L", socket} + TmuxCommands::listArguments());
            const CommandResult result = co_await std::move(run);
            co_return TmuxCommands::parseListing(result, QSet<QString>(keys.begin(), keys.end()));
        };
    }

private:
    QString m_socket;
};

// Returns the texts in menu order without separators; an empty objectName takes every remaining
// action. Menus write a literal ampersand as "&&", so it is folded back and tests can compare with
// the text a user reads.
QStringList labels(QMenu* menu, const QString& objectName = {})
{
    QStringList out;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && (objectName.isEmpty() || action->objectName() == objectName)) out.append(action->text().replace("&&", "&"));
    return out;
}

class MenuBarContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also skips the test body, so the null pointers left behind here are not
        // used.
        if (!PrivateTmux::available()) GTEST_SKIP() << "tmux is not installed";
        tmux = std::make_unique<PrivateTmux>();
        store = std::make_unique<TmuxStore>(&clock, tmux->lister());
        TmuxStore::Strategies strategies;
        // Fixed answers stand in for sign-in, the listener and Tailscale, so the sessions the
        // tests count come from the private tmux server alone.
        strategies.signedIn = [] { return true; };
        strategies.listenerLive = []() -> QCoro::Task<TmuxStore::LiveResult> {
            co_return TmuxStore::LiveResult{std::nullopt, QStringLiteral("no listener here")};
        };
        strategies.tailscale = []() -> QCoro::Task<TailscaleStatus> { co_return TailscaleStatus{}; };
        store->setStrategies(strategies);
        content = std::make_unique<MenuBarContent>(*store, ops);
    }
    // Starts a refresh and runs the event loop until the listing has arrived without an error. The
    // expected count must differ from the current one for the wait to prove that a new listing
    // came in. A failed ASSERT leaves only this helper; the calling test goes on with the failure
    // recorded.
    void refreshAndWait(qsizetype expected)
    {
        store->refresh();
        ASSERT_TRUE(test::waitUntil([&] { return store->sessions().size() == expected && !store->lastError(); }))
            << store->sessions().size() << " " << store->lastError().value_or("").toStdString();
    }

    // Members are destroyed in reverse order: the menu goes before the store and the fleet flags
    // it was built on, and the store goes before the tmux server and the clock. Keep the users
    // below what they use.
    ManualClock clock;
    FleetOps ops;
    std::unique_ptr<PrivateTmux> tmux;
    std::unique_ptr<TmuxStore> store;
    std::unique_ptr<MenuBarContent> content;
};

TEST_F(MenuBarContentTest, CountsAndListsTheLocalSessions)
{
    // No server yet: nothing runs.
    store->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(labels(content->menu(), "menu-status"), QStringList{"No sessions running"});
    EXPECT_TRUE(labels(content->menu(), "menu-session").isEmpty());
    EXPECT_EQ(labels(content->menu()).first(), MenuBarContent::caption());
    EXPECT_TRUE(MenuBarContent::caption().startsWith("Tolvane Desktop "));
    // The dividers around the (empty) session block stay.
    const QList<QAction*> actions = content->menu()->actions();
    EXPECT_EQ(std::count_if(actions.begin(), actions.end(), [](QAction* a) { return a->isSeparator(); }), 4);

    // The name holds both the tool and the id. The menu title keeps the tool and the first eight
    // characters of the id, hence "claude: 01234567".
    ASSERT_TRUE(tmux->startSession("claude-0123456789abcdef"));
    refreshAndWait(1);
    EXPECT_EQ(labels(content->menu(), "menu-status"), QStringList{"1 session running"});
    EXPECT_EQ(labels(content->menu(), "menu-session"), QStringList{"claude: 01234567"});

    // The padding gives codex-s00 to codex-s10, eleven sessions, which with the claude one make
    // twelve.
    for (int i = 0; i < 11; ++i) ASSERT_TRUE(tmux->startSession(QString("codex-s%1").arg(i, 2, 10, QChar('0'))));
    refreshAndWait(12);
    EXPECT_EQ(labels(content->menu(), "menu-status"), QStringList{"12 sessions running"});
    // The limit of eight applies to the items only; the status line above still counts all twelve.
    EXPECT_EQ(labels(content->menu(), "menu-session").size(), 8);

    // The poll of a started store keeps the menu in step.
    store->start();
    // Three refreshes were asked for by hand and start() adds the fourth. Waiting for it before
    // the kill means the drop to eleven has to come from the next poll.
    ASSERT_TRUE(test::waitUntil([&] { return store->refreshCount() == 4 && store->sessions().size() == 12; }));
    // The "=" makes tmux match the whole session name; without it a prefix or pattern could match
    // too.
    tmux->run({"kill-session", "-t", "=claude-0123456789abcdef"});
    // The store polls on the manual clock, so one interval passes here without any real waiting.
    clock.advance(TmuxStore::pollIntervalMs);
    ASSERT_TRUE(test::waitUntil([&] { return store->sessions().size() == 11; }));
    EXPECT_EQ(labels(content->menu(), "menu-status"), QStringList{"11 sessions running"});
}

TEST_F(MenuBarContentTest, ItemsActivateAndSetTheirFleetFlags)
{
    QSignalSpy activate(content.get(), &MenuBarContent::activateRequested);
    QSignalSpy quit(content.get(), &MenuBarContent::quitRequested);
    QSignalSpy changed(&ops, &FleetOps::changed);
    // Finds an item by its visible text and fires it. It returns false when nothing matches, so a
    // renamed or missing item fails the ASSERT around the call.
    const auto trigger = [&](const QString& text) {
        for (QAction* action : content->menu()->actions())
            if (action->text().replace("&&", "&") == text) {
                action->trigger();
                return true;
            }
        return false;
    };
    ASSERT_TRUE(trigger("Assign a task…"));
    EXPECT_TRUE(ops.showAssign());
    EXPECT_EQ(activate.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    // Again while the sheet is requested: the application still comes forward, nothing changes.
    ASSERT_TRUE(trigger("Assign a task…"));
    EXPECT_EQ(activate.count(), 2);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(trigger("New session…"));
    ASSERT_TRUE(trigger("Machine icons & names…"));
    ASSERT_TRUE(trigger("Update all CLIs…"));
    ASSERT_TRUE(trigger("Fleet Supervisor…"));
    EXPECT_TRUE(ops.showNewSession() && ops.showMachineDisplay() && ops.showUpdate() && ops.showSupervisor());
    ASSERT_TRUE(trigger("Open Tolvane Desktop"));
    // Two presses of "Assign a task…", four other fleet items and "Open Tolvane Desktop" make
    // seven.
    EXPECT_EQ(activate.count(), 7);
    EXPECT_EQ(quit.count(), 0);
    ASSERT_TRUE(trigger("Quit"));
    EXPECT_EQ(quit.count(), 1);
}

TEST(MenuBarContentText, StatusLineAndSessionTitles)
{
    EXPECT_EQ(MenuBarContent::statusLine(0), "No sessions running");
    EXPECT_EQ(MenuBarContent::statusLine(1), "1 session running");
    EXPECT_EQ(MenuBarContent::statusLine(12), "12 sessions running");
    // The last field is the session's own title. Without one, the title falls back to the tool and
    // the first eight characters of the id; the next case has one and shows it in place of the id.
    EXPECT_EQ(MenuBarContent::sessionTitle({"claude-0123456789abcdef", "claude", "0123456789abcdef", {}, false, std::nullopt}),
              "claude: 01234567");
    EXPECT_EQ(MenuBarContent::sessionTitle({"codex-x", "codex", "x", {}, false, QString("Fix the build")}),
              "codex: Fix the build");
}

} // namespace
