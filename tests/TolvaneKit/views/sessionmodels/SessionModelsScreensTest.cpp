// Screens of the session model picker for review: the sheet, the embedded
// picker, the chip and the OpenCode controls, over the demo fleet's answers.
// Written to TOLVANE_SCREENS_DIR when it is set (skipped otherwise).
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"
#include "TolvaneKit/views/sessionmodels/OpenCodeControlsSheet.h"
#include "TolvaneKit/views/sessionmodels/SessionModelChipButton.h"
#include "TolvaneKit/views/sessionmodels/SessionModelPickerSheet.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/DemoFleetTest.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtWidgets/QVBoxLayout>

using namespace tolvane;

namespace {

// Renders the session model widgets over a demo server and stores one PNG for each of four scenes.
// The sheet, the embedded picker and the chip share one store, so a later scene starts from the
// state an earlier one left behind, while the OpenCode controls talk through a client of their
// own. Each scene builds its widget in its own block, waits until the widget or store reaches the
// state worth showing, and then hands it to save().
class SessionModelsScreens : public test::DemoFleetTest {
protected:
    APIClient client()
    {
        // Keeps what follows the first '=': "sid=abc" gives "abc". Without an '=' indexOf is -1,
        // so mid(0) keeps the whole text.
        const QString value = QString::fromUtf8(cookie.mid(cookie.indexOf('=') + 1));
        return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(value), nullptr, nullptr, false);
    }
    void save(QWidget& widget, const QString& dir, const QString& name)
    {
        // The condition can't become true, so this wait runs its full 150 ms before the grab.
        test::waitUntil([] { return false; }, std::chrono::milliseconds(150));
        // A fatal assertion leaves save() alone; the calling test goes on with its next scene.
        ASSERT_TRUE(widget.grab().save(dir + QLatin1Char('/') + name));
    }
};

TEST_F(SessionModelsScreens, Capture)
{
    const QString dir = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set TOLVANE_SCREENS_DIR";
    QDir().mkpath(dir);
    // Declared before the store, which keeps its address, so the clock is destroyed after it.
    ManualClock clock;
    const SessionConversationTarget target{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("s-api-rate")};
    SessionModelStore store(SessionModelStore::Loaders::live(client()), &clock);
    {
        SessionModelPickerSheet sheet(store, target, false, {});
        sheet.resize(460, 640);
        sheet.show();
        // Both are needed before the query is typed: the answer must have arrived and the sheet
        // must have opened its groups.
        ASSERT_TRUE(test::waitUntil([&] { return store.catalog().has_value() && !sheet.expanded().isEmpty(); }));
        sheet.setQuery(QStringLiteral("son"));
        save(sheet, dir, QStringLiteral("session-models-sheet.png"));
    }
    {
        SessionModelPickerSheet::Options options;
        options.hasOpenTerminal = true;
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        // The picker and its layout are children of the host on the stack, which deletes them at
        // the end of the block.
        auto* picker = new SessionModelPickerSheet(store, target, true, options, &host);
        layout->addWidget(picker);
        layout->addStretch(1);
        host.resize(420, 760);
        host.show();
        ASSERT_TRUE(test::waitUntil([&] { return store.catalog().has_value() && !store.isBusy(); }));
        store.startApply(QStringLiteral("claude-3-7-sonnet"));
        // The switch has to be asleep on the manual clock before time moves; a sleep begun after
        // the advance would wait for a step that doesn't come.
        ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0; }));
        clock.advance(1000);
        // This picture is meant to show the failed switch, so the wait is for that state and not
        // for success.
        ASSERT_TRUE(test::waitUntil([&] { return store.state().is(SessionModelStore::State::Case::switchFailed); }));
        save(host, dir, QStringLiteral("session-models-embedded.png"));
    }
    {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* chip = new SessionModelChipButton(store, target, false, &host);
        layout->addWidget(chip);
        host.resize(360, 70);
        host.show();
        // Runs the switch to its end with the chip already on show, so the picture has the chip
        // after the change.
        test::runTask(store.apply(QStringLiteral("claude-haiku-4-5")));
        save(host, dir, QStringLiteral("session-models-chip.png"));
    }
    {
        OpenCodeControlsSheet controls(QStringLiteral("oc-204"), QStringLiteral("Sketch the plugin API"), client());
        controls.resize(520, 620);
        controls.show();
        // The status sentence is the sign that loading has finished, so a change of its wording
        // makes this wait fail.
        ASSERT_TRUE(test::waitUntil([&] { return controls.status() == QStringLiteral("Controls loaded from the OpenCode owner."); }));
        save(controls, dir, QStringLiteral("session-models-opencode.png"));
    }
}

} // namespace
