// The tabs' surfaces and the window's slots: header items and side areas run
// for every session surface, in the order they joined, and the ways between a
// session's conversation and its terminal.
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MacSessionTailView.h"
#include "TolvaneMac/window/TabSurfaceContext.h"
#include "TolvaneMac/window/TabSurfaces.h"
#include "tests/TolvaneMac/window/WindowFeatureFixture.h"
#include "tests/support/QtPrinters.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {
namespace {

// Builds tab surfaces with TabSurfaces over a fake window host and checks both the widget tree and
// the host's state. One test registers header items and side areas first, then looks at what a
// build made of them; the other builds a plain surface, drives its header and the terminal calls,
// and reads the selection, pending input and notice after each step. The surfaces draw on a
// process-wide workspace registry, so its factory is set before a test body and cleared after it.
const SessionAccessTarget kSurfacesBackup{MachineID("server"), CLIKind("claude"), "5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11",
                                          "Fix the nightly backup job"};

class TabSurfacesTest : public test::WindowFeatureTest {
protected:
    void SetUp() override
    {
        // The base goes first because it makes the app and the host that build() needs; the
        // factory must then be in place before a test builds its first surface.
        WindowFeatureTest::SetUp();
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    void TearDown() override
    {
        // Surfaces go before the base resets the host. Their parent is the host's window, which
        // would delete them as children and leave these pointers to delete them again.
        built.clear();
        SessionConversationWorkspaceRegistry::shared().reset();
        // The factory was made with a pointer to this fixture's clock, so it must not outlive the
        // fixture.
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        WindowFeatureTest::TearDown();
    }
    /// Builds `tab`'s surface into the host's window.
    QWidget* build(TabSurfaces& surfaces, const SelectedTerminal& tab)
    {
        auto* surface = surfaces.build(tab, &tabContext);
        // The surface now has two owners, the window and `built`. Deleting it through `built` also
        // takes it out of the window's children, so that order works and the reverse does not.
        surface->setParent(host->window.get());
        built.emplace_back(surface);
        return surface;
    }

    TabSurfaceContext tabContext;
    std::vector<std::unique_ptr<QWidget>> built;
};

TEST_F(TabSurfacesTest, HeaderItemsAndSideAreasJoinEverySessionSurfaceInTheirOrder)
{
    QStringList calls;
    host->addHeaderItem([&](const SessionHeaderPlace& place) {
        calls.append("item " + place.target.title);
        auto* pill = new QLabel("pill");
        pill->setObjectName("test-header-pill");
        place.row->addWidget(pill);
        // Written through the place, to be read back below from the header's own menu context.
        place.menu->isOpenCode = true;
        EXPECT_EQ(place.header->title(), place.target.title);
    });
    const auto wrapper = [&](const QString& name) {
        // `name` is captured by value because the area runs long after wrapper() has returned;
        // `calls` outlives both areas.
        return [&calls, name](const SessionBodyPlace& place, QWidget* body) -> QWidget* {
            calls.append(name + (place.surface == SessionWorkspaceSurface::conversation ? " conversation" : " terminal"));
            auto* frame = new QWidget();
            frame->setObjectName(name);
            auto* layout = new QHBoxLayout(frame);
            body->setParent(frame);
            layout->addWidget(body);
            layout->addWidget(new QLabel("side", frame));
            return frame;
        };
    };
    // Each area gets what the one before it returned, so the first one registered ends up
    // innermost and the last one outermost.
    host->addSideArea(wrapper("inner"));
    host->addSideArea(wrapper("outer"));
    TabSurfaces surfaces(*app, *host, host->windowSlots);

    const SelectedTerminal chat = SelectedTerminal::conversation(kSurfacesBackup);
    QWidget* surface = build(surfaces, chat);
    // One build runs each slot once: the header item first, then the areas from the inside out.
    EXPECT_EQ(calls, QStringList({"item Fix the nightly backup job", "inner conversation", "outer conversation"}));
    auto* header = surface->findChild<SessionHeaderBar*>();
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->menuContext().isOpenCode) << "the items' offers reach the header's menu";
    // An offer no item made keeps its default.
    EXPECT_FALSE(header->menuContext().hasHistory);
    auto* pill = surface->findChild<QLabel*>("test-header-pill");
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->parentWidget(), header->parentWidget()) << "items sit in the header's row";
    // The outer area holds the inner one, which holds the conversation.
    auto* outer = surface->findChild<QWidget*>("outer", Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(outer);
    auto* inner = outer->findChild<QWidget*>("inner", Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->findChild<MacSessionConversationView*>(QString(), Qt::FindDirectChildrenOnly));

    // A read-only tail has no header and no side areas.
    calls.clear();
    QWidget* tail = build(surfaces, SelectedTerminal::viewOnly(kSurfacesBackup));
    EXPECT_TRUE(qobject_cast<MacSessionTailView*>(tail));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(TabSurfacesTest, TheHeaderSwitchesSurfacesAndATerminallessSessionSaysSo)
{
    TabSurfaces surfaces(*app, *host, host->windowSlots);
    QWidget* surface = build(surfaces, SelectedTerminal::conversation(kSurfacesBackup));
    auto* header = surface->findChild<SessionHeaderBar*>();
    ASSERT_TRUE(header);
    // "Chat" on a header selects the conversation; the terminal switch opens the remote terminal.
    header->run(SessionActionID::Case::chat);
    ASSERT_TRUE(host->state->selected());
    EXPECT_EQ(host->state->selected()->id(), SelectedTerminal::conversation(kSurfacesBackup).id());
    Q_EMIT header->surfaceSwitchRequested(SessionWorkspaceSurface::terminal);
    ASSERT_TRUE(host->state->selected()->isRemote());

    // Typed input waits for the remote terminal as the tab's pending input.
    surfaces.openConversationTerminal(kSurfacesBackup, QString("/cost\r"));
    // The trailing \r, the Enter key to a terminal, has to survive in the stored text.
    ASSERT_TRUE(host->state->pendingTerminalInput());
    EXPECT_EQ(host->state->pendingTerminalInput()->text, "/cost\r");

    const SessionAccessTarget headless{MachineID("server"), CLIKind("openrouter"), "or-1", "Headless"};
    // No terminal opens for this session. The remote selection checked below is the one left by
    // the steps above.
    surfaces.openConversationTerminal(headless, std::nullopt);
    ASSERT_TRUE(host->state->sessionNotice());
    EXPECT_EQ(host->state->sessionNotice()->title, "Terminal unavailable");
    EXPECT_TRUE(host->state->selected()->isRemote()) << "the selection stays";

    surfaces.showClipboardError("The clipboard is busy.");
    // There is one notice at a time: this one replaces "Terminal unavailable".
    EXPECT_EQ(host->state->sessionNotice()->title, "Clipboard");
}

} // namespace
} // namespace tolvane
