// The reach lines under the session list: single lines up to 60 s, the group
// after, hiding that outlives the view, and the texts of each line. With
// TOLVANE_SCREENS_DIR set the block is written there as machine-reach-lines.png.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/machines/OfflineMachineHides.h"
#include "TolvaneKit/views/machines/MachineNotAnsweringLine.h"
#include "TolvaneKit/views/machines/MachineReachLines.h"
#include "TolvaneKit/views/machines/OfflineMachinesLine.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

// Keeps the preferences in an ini file inside a temporary folder, so that a second view can read
// what an earlier one stored. The clock starts at a fixed time and moves only by hand.
class MachineReachLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = std::make_unique<QSettings>(dir.filePath("prefs.ini"), QSettings::IniFormat);
        prefs = std::make_unique<Preferences>(settings.get());
        clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
    }
    // Every call builds a new view over the same clock and preferences, which is how a test plays
    // a restart. A machine without an entry in names is shown by its key.
    std::unique_ptr<MachineReachLines> block()
    {
        auto view = std::make_unique<MachineReachLines>(&clock, [](const QString& m) { return names.value(m, m); }, prefs.get());
        view->resize(300, 120);
        return view;
    }
    // Counts the start back from the clock's present time, so the age holds at the moment of the
    // call and grows when the clock is advanced.
    MachineReachLine line(const char* owner, qint64 ageMs, bool slow = false) const
    {
        return {QString::fromLatin1(owner), slow, clock.now().addMSecs(-ageMs)};
    }

    // Static, so the name lookup in block() can use it without capturing anything.
    inline static const QMap<QString, QString> names{{"studio", "Studio"}, {"lab", "Lab PC"}, {"render", "Render node"}};
    QTemporaryDir dir;
    // Comes before prefs, which holds a bare pointer to it and is therefore destroyed first.
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<Preferences> prefs;
    ManualClock clock;
};

} // namespace

// The age appears only on slow lines and only below 60 seconds: 59 gives "59s", 60 gives none, and
// a machine that does not answer never shows it.
TEST(MachineReachLineTexts, NotAnsweringAndSlowLines)
{
    EXPECT_EQ(MachineNotAnsweringLine::text("Lab PC", 500, false), "Lab PC · not answering");
    EXPECT_EQ(MachineNotAnsweringLine::text("Lab PC", 59, true), "Lab PC · slow · 59s");
    EXPECT_EQ(MachineNotAnsweringLine::text("Lab PC", 60, true), "Lab PC · slow");
    const QDateTime at(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    EXPECT_EQ(MachineNotAnsweringLine::seconds(at.addSecs(5), at), 0) << "a since in the future counts 0";
    // Parts of a second are dropped, not rounded: 1900 ms counts as 1.
    EXPECT_EQ(MachineNotAnsweringLine::seconds(at.addMSecs(-1900), at), 1);
    EXPECT_EQ(MachineNotAnsweringLine::seconds(at.addSecs(-59), at), 59);
    MachineNotAnsweringLine slow("Studio", at, true, true);
    EXPECT_FALSE(slow.findChild<QPushButton*>()) << "a slow line has no Retry, even when offered";
}

// The limit counts as still inside: 60,000 ms keeps a line of its own, 61,000 ms moves it to the
// group.
TEST_F(MachineReachLinesTest, SixtySecondsIsStillASingleLineSixtyOneIsTheGroup)
{
    auto view = block();
    view->setLines({});
    EXPECT_FALSE(view->isVisibleTo(nullptr) && view->isVisible());
    EXPECT_TRUE(view->texts().isEmpty());

    view->setLines({line("lab", 60'000)});
    EXPECT_EQ(view->texts(), QStringList{"Lab PC · not answering"});
    view->setLines({line("lab", 61'000)});
    EXPECT_EQ(view->texts(), QStringList{"Lab PC is offline"});
    // The slow machine stays out of the group and comes first, though it was passed last. The
    // other two share one line that gives their number instead of their names.
    view->setLines({line("lab", 61'000), line("render", 300'000), line("studio", 2'400, true)});
    EXPECT_EQ(view->texts(), (QStringList{"Studio · slow · 2s", "2 computers are offline"}));
    auto* group = view->findChild<OfflineMachinesLine*>();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->findChild<QPushButton*>("rail-machines-offline-hide")->accessibleName(), "Hide until they come back online");
    EXPECT_FALSE(group->isOpen());
    group->toggle();
    EXPECT_TRUE(group->isOpen());
    // Asks for visibility relative to the group, because the view itself has not been shown.
    EXPECT_TRUE(group->findChild<QWidget*>("rail-machines-offline-names")->isVisibleTo(group));

    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        // Under a session list, as the rail shows them.
        QWidget rail;
        rail.setObjectName("rail");
        rail.setStyleSheet("#rail { background: palette(window); }");
        rail.resize(300, 140);
        // The rail takes the view as a child for the picture only; the unique_ptr still owns it.
        view->setParent(&rail);
        view->setLines({line("lab", 20'000), line("render", 300'000), line("studio", 2'400, true)});
        view->setGeometry(0, 10, 300, view->sizeHint().height());
        rail.show();
        QCoreApplication::processEvents();
        QDir().mkpath(screens);
        EXPECT_TRUE(rail.grab().save(screens + QStringLiteral("/machine-reach-lines.png")));
        // Must happen before the rail goes out of scope, or the rail would delete its child and
        // the unique_ptr would delete it a second time.
        view->setParent(nullptr);
    }
}

// From 58.5 s the three steps reach 59.5, 60.5 and 61.5 s. Whole seconds count, so 60.5 is still a
// single line and only the last step moves it into the group.
TEST_F(MachineReachLinesTest, ANotAnsweringLineMovesIntoTheGroupOnTheClock)
{
    auto view = block();
    view->show();
    view->setLines({line("lab", 58'500)});
    EXPECT_TRUE(view->ticking());
    // The block has to be waiting on the clock before the time moves, or the step would wake
    // nobody.
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() == 1; }));
    clock.advance(1000);
    EXPECT_EQ(view->texts(), QStringList{"Lab PC · not answering"});
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() == 1; }));
    clock.advance(1000);
    clock.advance(1000);
    EXPECT_TRUE(test::waitUntil([&] { return view->texts() == QStringList{"Lab PC is offline"}; }));
    EXPECT_FALSE(view->ticking()) << "nothing left to move: the block stops ticking";

    view->setSurfaceVisible(false);
    // At 10 s this line would still have to move into the group later, so only the hidden surface
    // can explain the stopped clock.
    view->setLines({line("lab", 10'000)});
    EXPECT_FALSE(view->ticking()) << "a hidden surface keeps no clock";
}

TEST_F(MachineReachLinesTest, HidingLastsAcrossARestartButASlowMachineStillShows)
{
    {
        // This view lives only inside the inner braces, so what is read afterwards comes from the
        // stored preference and not from its memory.
        auto view = block();
        // At 120 s lab is in the group, while render at 20 s has its own line and must survive the
        // hiding.
        view->setLines({line("lab", 120'000), line("render", 20'000)});
        QSignalSpy retries(view.get(), &MachineReachLines::retryRequested);
        view->findChild<OfflineMachinesLine*>()->findChild<QPushButton*>("rail-reach-retry")->click();
        EXPECT_EQ(retries.count(), 1);
        auto* hide = view->findChild<QPushButton*>("rail-machines-offline-hide");
        EXPECT_EQ(hide->accessibleName(), "Hide until it comes back online");
        hide->click();
        ASSERT_TRUE(test::waitUntil([&] { return view->texts() == QStringList{"Render node · not answering"}; }))
            << "only the group's machines hide";
    }
    settings->sync();
    // The preference holds the machine keys, not the shown names, as a JSON array.
    EXPECT_EQ(settings->value(OfflineMachineHides::key()).toString(), R"(["lab"])");

    // A new view (the next launch) reads the same preference.
    auto again = block();
    again->setLines({line("lab", 300'000), line("render", 200'000)});
    // Both machines are past 60 s, but lab is left out before the group is worded, so it names a
    // single machine.
    EXPECT_EQ(again->texts(), QStringList{"Render node is offline"});
    again->setLines({line("lab", 30'000, true)});
    EXPECT_EQ(again->texts(), QStringList{"Lab PC · slow · 30s"}) << "a hidden machine that answers slowly shows";

    // A stored value that is not an array of strings hides nothing.
    settings->setValue(OfflineMachineHides::key(), "{\"lab\":1}");
    // The same view shows lab again, so the stored value is taken up anew and not kept from its
    // creation.
    again->setLines({line("lab", 300'000)});
    EXPECT_EQ(again->texts(), QStringList{"Lab PC is offline"});
}
