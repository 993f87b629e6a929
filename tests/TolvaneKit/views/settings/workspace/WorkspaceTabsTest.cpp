// The Workspace tabs on their own: with an action only the Open button (one
// call per press), without one the embedded pane or its one line; the
// diagnostics tab marks the screen on every appearance; the byte counts and
// counters of the recordings pane.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/views/recordings/RecordingsView.h"
#include "TolvaneKit/views/settings/workspace/WorkspaceDiagnosticsTab.h"
#include "TolvaneKit/views/settings/workspace/WorkspaceErrorsTab.h"
#include "TolvaneKit/views/settings/workspace/WorkspaceFleetSupervisorTab.h"
#include "TolvaneKit/views/settings/workspace/WorkspacePagesTab.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <functional>
#include <memory>

using namespace tolvane;

namespace {

// Returns the tab's single push button at whatever depth, or null when there is none or more than
// one. A non-null result therefore also proves that no second button exists.
QPushButton* workspaceTabButton(QWidget* tab)
{
    const QList<QPushButton*> all = tab->findChildren<QPushButton*>();
    return all.size() == 1 ? all.first() : nullptr;
}

TEST(WorkspaceTabs, WithAnActionOnlyTheOpenButtonWithoutOneTheEmbeddedPane)
{
    using Make = std::function<QWidget*(std::function<void()>, std::function<QWidget*()>)>;
    // Both tabs take the same two callbacks, one to open the full screen and one to build the
    // embedded pane, so one loop can run the same checks on each.
    const struct {
        const char* name;
        Make make;
        QString title;
        QString missing;
    } cases[] = {
        {"errors", [](auto open, auto embed) -> QWidget* { return new WorkspaceErrorsTab(open, embed); }, "Open Errors",
         "The error inbox is not available here yet."},
        {"pages", [](auto open, auto embed) -> QWidget* { return new WorkspacePagesTab(open, embed); }, "Open Pages",
         "The pages list is not available here yet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int opened = 0;
        int made = 0;
        // Counts how often a pane is built. The label has no parent of its own; the tab that asks
        // for it takes it into its widget tree, where the check below finds it.
        const auto embed = [&made]() -> QWidget* {
            ++made;
            auto* pane = new QLabel("embedded pane");
            pane->setObjectName("embedded-pane");
            return pane;
        };
        // Both callbacks are given here, and the open action wins over the pane.
        std::unique_ptr<QWidget> withAction(c.make([&opened] { ++opened; }, embed));
        QPushButton* button = workspaceTabButton(withAction.get());
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), c.title);
        EXPECT_EQ(made, 0) << "with an action nothing is embedded";
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(opened, 2) << "one call per press";

        std::unique_ptr<QWidget> embedded(c.make(nullptr, embed));
        // The total is still 1 because the tab with an action built none, so this tab asked for
        // its pane exactly once.
        EXPECT_EQ(made, 1);
        EXPECT_TRUE(embedded->findChild<QLabel*>("embedded-pane"));
        EXPECT_TRUE(embedded->findChildren<QPushButton*>().isEmpty());

        // With neither callback the tab shows a line of text in place of a button or pane.
        std::unique_ptr<QWidget> bare(c.make(nullptr, nullptr));
        auto* line = bare->findChild<QLabel*>("workspace-tab-unavailable");
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(), c.missing);
    }

    int supervisor = 0;
    // This tab takes just an action, so there is no embedded variant to check.
    WorkspaceFleetSupervisorTab fleet([&supervisor] { ++supervisor; });
    ASSERT_TRUE(workspaceTabButton(&fleet));
    EXPECT_EQ(workspaceTabButton(&fleet)->text(), "Open Fleet Supervisor");
    QTest::mouseClick(workspaceTabButton(&fleet), Qt::LeftButton);
    EXPECT_EQ(supervisor, 1);
}

TEST(WorkspaceTabs, DiagnosticsMarksTheScreenEachTimeItAppears)
{
    // The recorder is given the addresses of prefs and clock, so both are declared before it and
    // outlive it.
    Preferences prefs;
    ManualClock clock;
    InteractionRecorder recorder(&prefs, std::nullopt, QStringLiteral("device"), &clock);
    int opened = 0;
    // Made on the heap because the tab adopts it, as the parent check shows, and deletes it along
    // with its other children.
    auto* extra = new QPushButton("Connection speed…");
    WorkspaceDiagnosticsTab tab(&recorder, [&opened] { ++opened; }, {extra});
    // The parent is an inner container and the tab is one level further up.
    EXPECT_EQ(extra->parentWidget()->parentWidget(), &tab) << "the extra control sits beside Open";
    auto* open = tab.findChild<QPushButton*>("settings-remote-diagnostics");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->text(), "Open Diagnostics");
    EXPECT_TRUE(tab.findChild<QWidget*>("live-activity"));
    for (int round = 0; round < 2; ++round) {
        // Moves the recorder away from "settings" first; without this the second round would pass
        // on what the first one left behind.
        recorder.setScreen("chat");
        tab.show();
        QApplication::processEvents();
        EXPECT_EQ(recorder.signature().screen, "settings") << round;
        // Hiding makes the next show() a new appearance; on a tab that is already visible it would
        // do nothing.
        tab.hide();
    }
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

TEST(WorkspaceTabs, RecordingRowsAndCountersReadAsTheyShould)
{
    EXPECT_EQ(RecordingsView::counterText(12, 3), "12 events · 3 played");
    EXPECT_EQ(RecordingsView::counterText(0, 0), "0 events · 0 played");
    const QString modified = "2026-12-18T10:15:00Z";
    // The expected text is built with the same default locale, so the check does not depend on the
    // machine's language. The time is appended as received, not reformatted.
    EXPECT_EQ(RecordingsView::detailText(1500, modified), QLocale().formattedDataSize(1500, 0, QLocale::DataSizeSIFormat) + " · " + modified);
    // 1000 bytes make a full unit in the SI format; counted in steps of 1024 they would not reach
    // one. Both spellings of the unit are accepted.
    EXPECT_TRUE(RecordingsView::detailText(1000, "m").startsWith("1 kB") || RecordingsView::detailText(1000, "m").startsWith("1 KB"))
        << "1 KB is 1,000 bytes: " << RecordingsView::detailText(1000, "m").toStdString();
}

} // namespace
