// The session model feature's controller on its own: the OpenCode controls
// are offered only for the home server's OpenCode conversations, a failed
// rename reports its error and leaves the title, and the sheet is one at a time.
#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/stores/rail/SessionTitleBook.h"
#include "TolvaneKit/views/sessionmodels/OpenCodeControlsSheet.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/sessionmodels/SessionModelsController.h"
#include "homesim/SimResponse.h"
#include "tests/TolvaneMac/window/WindowFeatureFixture.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Builds header bars by hand and passes them through the header items registered in the host's
// window slots, so the feature runs without the real main window. The items fill a menu context,
// which tells whether the controls are offered. The bar's action signal then opens the sheet, and
// a scripted server reply decides how the rename ends.
const SessionAccessTarget kOpenCodeTarget{MachineID("server"), CLIKind("opencode"), "oc-204", "Sketch the plugin API"};

class SessionModelsControllerTest : public test::WindowFeatureTest {
protected:
    // Returns the menu context after the items have filled it through its pointer. The bar comes
    // back through the reference parameter; it belongs to a row parented to the window, so the
    // caller must not delete it.
    SessionHeaderMenuContext header(const SessionAccessTarget& target, SessionHeaderBar*& bar)
    {
        auto* row = new QWidget(host->window.get());
        auto* layout = new QHBoxLayout(row);
        bar = new SessionHeaderBar(*context, SessionHeaderBar::Session{target, std::nullopt, SessionWorkspaceSurface::conversation, true},
                                   nullptr, row);
        layout->addWidget(bar);
        SessionHeaderMenuContext menu;
        for (const SessionHeaderItem& item : host->windowSlots.headerItems)
            item({target, SessionWorkspaceSurface::conversation, bar, layout, &menu});
        return menu;
    }
};

TEST_F(SessionModelsControllerTest, OffersTheControlsOnlyForServerOpenCodeAndKeepsTheTitleOnAFailedRename)
{
    SessionModelsController controller(*app, *host);
    ASSERT_EQ(host->windowSlots.headerItems.size(), 1);
    // Each refused case changes one condition: oc-118 has the right CLI on another machine,
    // s-api-rate the right machine with another CLI.
    const struct {
        SessionAccessTarget target;
        bool offered;
    } cases[] = {
        {kOpenCodeTarget, true},
        {{MachineID("workstation"), CLIKind("opencode"), "oc-118", "Notes"}, false},
        {{MachineID("server"), CLIKind("claude"), "s-api-rate", "Rate limits"}, false},
    };
    for (const auto& c : cases) {
        SessionHeaderBar* bar = nullptr;
        EXPECT_EQ(header(c.target, bar).isOpenCode, c.offered) << c.target.id().toStdString();
    }

    SessionHeaderBar* bar = nullptr;
    header(kOpenCodeTarget, bar);
    Q_EMIT bar->headerActionChosen(SessionActionID::Case::openCodeControls);
    // The second request must not stack another sheet; the count of one below checks that.
    Q_EMIT bar->headerActionChosen(SessionActionID::Case::openCodeControls);
    SheetWindow* sheet = controller.openCodeSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(host->window->findChildren<OpenCodeControlsSheet*>().size(), 1);
    auto* controls = sheet->findChild<OpenCodeControlsSheet*>();
    // Lets the initial load finish first, so that the status read after the rename is not the
    // loading text.
    ASSERT_TRUE(test::waitUntil([&] { return !controls->status().startsWith(QStringLiteral("Loading")); }));

    // The reply says ok, but names oc-999 and "Other" where oc-204 and "Plugin API" were asked
    // for. The ok flag alone must therefore not count as confirmation.
    server().script("PUT", "/api/home/opencode/sessions/oc-204/title",
                    homesim::SimResponse::json(QJsonObject{{"ok", true}, {"title", "Other"}, {"machine", "server"},
                                                           {"cli", "opencode"}, {"id", "oc-999"}}));
    controls->titleField()->setText("Plugin API");
    controls->renameButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return controls->status().startsWith(QStringLiteral("Error:")); }));
    EXPECT_EQ(controls->status(), "Error: Network error: The owner did not confirm the OpenCode title.");
    EXPECT_EQ(bar->title(), "Sketch the plugin API");
    // No entry in the title book means the unconfirmed name was not recorded for other readers
    // either.
    EXPECT_FALSE(context->sessionTitles().title(kOpenCodeTarget.id()).has_value());
    EXPECT_TRUE(controls->renameButton()->isEnabled());
}

} // namespace
} // namespace tolvane
