// The information sheet, its card and the usage bar against the stand-in
// server's demo usage answers on a ManualClock: the card's rows and figures,
// the sheet's sections and copy toast, polling only while shown in an active
// window, and the usage bar's states.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/header/SceneActivitySource.h"
#include "TolvaneKit/stores/usage/SessionUsagePoll.h"
#include "TolvaneKit/stores/usage/SessionUsageStore.h"
#include "TolvaneKit/views/header/SessionHeaderPopover.h"
#include "TolvaneKit/views/header/SessionInformationCard.h"
#include "TolvaneKit/views/header/SessionTitleSheet.h"
#include "TolvaneKit/views/header/SessionUsageBarView.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/DemoFleetTest.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

using namespace tolvane;

namespace {

// The server counts hits on this path, and those counts are how the tests tell whether a poll went
// out or stayed quiet.
const QString kSheetUsagePath = QStringLiteral("/api/home/sessions/usage");
// The same id is given to sheetInfo(), so the copy test can compare the clipboard with it and the
// card's short form starts with its first eight characters.
const SessionConversationTarget kSheetTarget{QStringLiteral("server"), QStringLiteral("claude"),
                                             QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11")};

// An in-memory clipboard that the sheet and the card write to through a pointer, so a test can
// read back the copied text without touching the desktop's clipboard.
class FixedClipboard final : public Clipboard {
public:
    QString text() const override { return m_text; }
    void setText(const QString& text) override
    {
        m_text = text;
        // Counted on every call, even when the text is the same as before, so a repeated copy of
        // one folder can still be seen.
        ++writes;
    }
    int writes = 0;

private:
    QString m_text;
};

// Builds a fresh, equal value on each call. The tests rely on that when they compare a result with
// sheetInfo().workingFolder instead of keeping the value the sheet was built from.
SessionTitleInfo sheetInfo()
{
    SessionTitleInfo info;
    info.title = QStringLiteral("Fix the flaky build in the release pipeline before the holidays");
    info.cliName = QStringLiteral("Claude Code");
    info.machineName = QStringLiteral("server");
    info.machineSymbol = QStringLiteral("server.rack");
    info.type = SessionType::main;
    info.live = true;
    SessionActivity working;
    working.state = SessionActivity::State::working;
    working.phrase = QStringLiteral("Running the test suite");
    info.activity = working;
    info.sessionID = kSheetTarget.id;
    info.workingFolder = QStringLiteral("/home/owner/src/tolvane/very/long/path/to/the/project/checkout/main");
    return info;
}

// Creates the folder beside the test binary on demand. mkpath also succeeds when the folder
// already exists, so several tests may call this in any order.
QString sheetSnapshotDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    QDir().mkpath(dir);
    return dir;
}

// A missing label comes back as a text naming it, so the comparison fails with a readable message
// instead of the test crashing on a null pointer.
QString labelText(QWidget* root, const QString& name)
{
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

// Ties the sheet or bar to the demo server, with time, window activity and the clipboard under the
// test's control. The widgets get raw pointers to the members below, so they have to be gone
// before the fixture is; the tests keep them as locals of the test body.
class SessionTitleSheetTest : public test::DemoFleetTest {
protected:
    APIClient client()
    {
        // Keeps what follows the first "=" of the name=value cookie. Without an "=", indexOf gives
        // -1 and the whole cookie is taken.
        const QString value = QString::fromUtf8(cookie.mid(cookie.indexOf('=') + 1));
        return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(value), nullptr, nullptr, false);
    }
    std::unique_ptr<SessionTitleSheet> makeSheet()
    {
        // The start time is set before the sheet exists, so everything the sheet schedules counts
        // from one fixed moment.
        clock.setNow(QDateTime::fromSecsSinceEpoch(1797000000, QTimeZone::utc()));
        return std::make_unique<SessionTitleSheet>(sheetInfo(), kSheetTarget,
                                                   SessionTitleSheet::Services{client(), &scene, &clock, &clipboard},
                                                   [](double side) {
                                                       auto* w = new QWidget;
                                                       // The name carries the requested side, so a test can
                                                       // tell the sheet's own logo (44) from the card's
                                                       // (20) by lookup alone.
                                                       w->setObjectName(QStringLiteral("logo-%1").arg(side));
                                                       return w;
                                                   });
    }
    int reads() { return server().hitCount(kSheetUsagePath); }
    // Waits until the server has seen the expected reads and something sleeps on the manual clock
    // again. The hit count alone is not enough: it rises when the request arrives, before the poll
    // has handled the answer and gone back to sleep, and advancing the clock then would find no
    // sleep to end. The count is a lower bound, so tests that need an exact number check reads()
    // themselves.
    void settle(int expectedReads)
    {
        ASSERT_TRUE(test::waitUntil([&] { return reads() >= expectedReads && clock.pendingSleepers() > 0; }));
        QCoreApplication::processEvents();
    }

    ManualClock clock;
    // Starts active, so showing the sheet is all that is needed for the first read.
    ManualSceneActivity scene{true};
    FixedClipboard clipboard;
};

// Walks one sheet through its whole life: built, shown, polled again, sent to the background,
// brought back and hidden. The expected read counts along the way are 0, 1, 2, 2, 3 and 3.
TEST_F(SessionTitleSheetTest, ShowsTheSessionAndReadsUsageWhileShownAndActive)
{
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->size(), QSize(420, 720));
    EXPECT_EQ(sheet->objectName(), QStringLiteral("session-title-sheet"));
    EXPECT_EQ(sheet->sectionTitles(), QStringList{QStringLiteral("Session information")});
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("logo-44")));
    EXPECT_EQ(labelText(sheet.get(), QStringLiteral("title-sheet-header-line")), QStringLiteral("Main session"));
    // Nothing is read before the sheet shows.
    EXPECT_EQ(reads(), 0);
    auto* card = sheet->card();
    // The list is compared whole, so order counts too. The "Context used" row is there before any
    // usage arrives, but without its context widget, and "API value" joins only once figures are
    // known.
    EXPECT_EQ(card->rowLabels(),
              (QStringList{QStringLiteral("Machine"), QStringLiteral("CLI"), QStringLiteral("Model"),
                           QStringLiteral("Status"), QStringLiteral("Context used"), QStringLiteral("Session ID"),
                           QStringLiteral("Working folder")}));
    EXPECT_TRUE(card->findChild<QWidget*>(QStringLiteral("logo-20")));
    EXPECT_FALSE(card->findChild<QWidget*>(QStringLiteral("title-sheet-context")));

    sheet->show();
    // No clock advance comes before this, so the first read must start on showing and not after a
    // first interval.
    settle(1);
    ASSERT_TRUE(sheet->poll().store().usage());
    // The demo's estimated claude figures: 64,000 of 200,000, ~$13 API value.
    EXPECT_TRUE(card->findChild<QWidget*>(QStringLiteral("title-sheet-context")));
    // 64,000 / 200,000 = 0.32, hence 32%, and the window is shortened to 200K.
    EXPECT_EQ(labelText(card, QStringLiteral("title-sheet-context-value")), QStringLiteral("32% of 200K"));
    // The parts add up to the total: 812K + 96K + 326K = 1,234K, which reads as 1.2M.
    EXPECT_EQ(labelText(card, QStringLiteral("title-sheet-token-line")),
              QStringLiteral("1.2M tokens \u00B7 in 812K \u00B7 out 96K \u00B7 cache 326K"));
    EXPECT_EQ(labelText(card, QStringLiteral("title-sheet-api-value-text")), QStringLiteral("\u2248 $13"));
    EXPECT_TRUE(card->rowLabels().contains(QStringLiteral("API value")));
    EXPECT_EQ(labelText(card, QStringLiteral("title-sheet-short-id")), QStringLiteral("5f0c6a1e\u2026"));
    EXPECT_TRUE(card->findChild<QWidget*>(QStringLiteral("title-sheet-current-model")));
    EXPECT_TRUE(card->findChild<QWidget*>(QStringLiteral("title-sheet-status")));
    EXPECT_TRUE(card->findChild<QWidget*>(QStringLiteral("title-sheet-api-value")));
    sheet->grab().save(sheetSnapshotDir() + QStringLiteral("/session-title-sheet.png"));

    // An answer equal to the shown figures rebuilds nothing.
    const int rebuilds = card->rebuildCount();
    // Ten seconds bring the next poll due. Waiting for the second read matters: without it the
    // rebuild count would be unchanged simply because no answer had come yet.
    clock.advance(10'000);
    settle(2);
    EXPECT_EQ(card->rebuildCount(), rebuilds);

    // The window goes to the background: no figures, no reads.
    scene.setActive(false);
    // Checked straight after setActive with no event processing between, so the figures have to be
    // dropped within that call.
    EXPECT_FALSE(sheet->poll().store().usage());
    EXPECT_FALSE(card->findChild<QWidget*>(QStringLiteral("title-sheet-context")));
    // Three separate steps give a poll that wrongly kept running three chances to wake and read.
    for (int i = 0; i < 3; ++i) clock.advance(10'000);
    // The condition is never true, so this is a plain 100 ms pause in real time. It lets a stray
    // request reach the server before the count is checked.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(reads(), 2);
    scene.setActive(true);
    // The third read comes without advancing the clock: becoming active again reads at once.
    settle(3);
    EXPECT_TRUE(sheet->poll().store().usage());

    // Hidden: cleared and quiet.
    sheet->hide();
    // Hiding clears the store as directly as going inactive does, although the window is still
    // active here.
    EXPECT_FALSE(sheet->poll().store().usage());
    for (int i = 0; i < 3; ++i) clock.advance(10'000);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(reads(), 3);
}

// Follows the "Copied" state of both buttons over manual time. The id's button changes its own
// text, while the folder's changes its accessible name and also raises the toast.
TEST_F(SessionTitleSheetTest, CopiesTheFullIDAndFolderAndTheToastFallsBackAfterTheFirstCopy)
{
    auto sheet = makeSheet();
    sheet->show();
    // Both buttons are looked up again at each use, so no check depends on a widget from before a
    // copy changed the card.
    auto findCopy = [&] { return sheet->card()->findChild<QAbstractButton*>(QStringLiteral("title-sheet-copy-id")); };
    auto findFolder = [&] {
        return sheet->card()->findChild<QAbstractButton*>(QStringLiteral("title-sheet-copy-folder"));
    };
    ASSERT_TRUE(findCopy());
    EXPECT_EQ(findCopy()->text(), QStringLiteral("Copy"));
    QTest::mouseClick(findCopy(), Qt::LeftButton);
    EXPECT_EQ(clipboard.text(), kSheetTarget.id);
    EXPECT_TRUE(sheet->copied());
    EXPECT_EQ(findCopy()->text(), QStringLiteral("Copied"));
    // The id's copy shows no toast.
    EXPECT_FALSE(sheet->findChild<QLabel*>(QStringLiteral("title-sheet-folder-copied"))->isVisible());
    // Exactly the 1.5 s after which the button returns to "Copy"; processing events afterwards
    // delivers whatever the clock has just released.
    clock.advance(1'500);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->copied());
    EXPECT_EQ(findCopy()->text(), QStringLiteral("Copy"));

    // Two folder copies 1 s apart: the toast goes 1.5 s after the first.
    ASSERT_TRUE(findFolder());
    EXPECT_EQ(findFolder()->accessibleName(), QStringLiteral("Working folder, ") + *sheetInfo().workingFolder);
    QTest::mouseClick(findFolder(), Qt::LeftButton);
    // The toast belongs to the sheet and not to the card, and this one pointer is used through
    // both folder copies.
    auto* toast = sheet->findChild<QLabel*>(QStringLiteral("title-sheet-folder-copied"));
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(findFolder()->accessibleName(), QStringLiteral("Copied"));
    sheet->grab().save(sheetSnapshotDir() + QStringLiteral("/session-title-sheet-copied.png"));
    // Taking the first folder copy as 0 s, the second falls at 1 s, the toast is gone at 1.5 s,
    // and the last check is made at 2.5 s.
    clock.advance(1'000);
    QTest::mouseClick(findFolder(), Qt::LeftButton);
    EXPECT_EQ(clipboard.text(), *sheetInfo().workingFolder);
    // One id copy and two folder copies. The second folder click writes again although the text is
    // the same and the toast is still up.
    EXPECT_EQ(clipboard.writes, 3);
    clock.advance(500);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->folderCopied());
    EXPECT_FALSE(toast->isVisible());
    // Now 1.5 s after the second copy as well: its own delay ending must not bring the toast back.
    clock.advance(1'000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->folderCopied());
}

// Figures with no cost and a CLI other than claude, so a test can add a cost later and see how it
// is labelled. Either context number may be absent.
SessionUsage cardUsage(std::optional<qint64> used, std::optional<qint64> window)
{
    SessionUsage u;
    u.totalTokens = 150000;
    u.inputTokens = 100000;
    u.outputTokens = 50000;
    u.contextUsed = used;
    u.contextWindow = window;
    u.cli = QStringLiteral("gemini");
    return u;
}

// Feeds the card directly, with no server or polling, to reach figures that the demo answers do
// not give.
TEST(SessionInformationCard, RowsForFiguresFolderAndLiveness)
{
    FixedClipboard clipboard;
    ManualClock clock;
    SessionInformationCard card({}, &clipboard, &clock);
    SessionInformationCard::Inputs in;
    in.info = sheetInfo();
    // The optional still holds a value, a null string, so this covers a folder that is reported
    // but empty, not one that is absent.
    in.info.workingFolder = QString();
    // 150,000 of 100,000 would be 150%; the card stops at 100%.
    in.usage = cardUsage(150000, 100000);
    card.setInputs(in);
    card.resize(396, card.sizeHint().height());
    card.show();
    EXPECT_EQ(labelText(&card, QStringLiteral("title-sheet-context-value")), QStringLiteral("100% of 100K"));
    auto* gauge = card.findChild<QWidget*>(QStringLiteral("title-sheet-context-gauge"));
    ASSERT_TRUE(gauge);
    EXPECT_EQ(gauge->size(), QSize(70, 5));
    // No cost: no cost row.
    EXPECT_FALSE(card.findChild<QWidget*>(QStringLiteral("title-sheet-api-value")));
    // A folder that is empty reads "Not reported yet" with no button.
    EXPECT_FALSE(card.findChild<QWidget*>(QStringLiteral("title-sheet-copy-folder")));

    // A window of zero allows no share to be worked out, so the row falls back to the used tokens
    // alone and the gauge goes.
    in.usage = cardUsage(150000, 0);
    in.usage->costUsd = 0.42;
    in.usage->costSource = QStringLiteral("estimated");
    card.setInputs(in);
    EXPECT_EQ(labelText(&card, QStringLiteral("title-sheet-context-value")), QStringLiteral("150K tokens"));
    EXPECT_FALSE(card.findChild<QWidget*>(QStringLiteral("title-sheet-context-gauge")));
    // An estimate of another CLI is a "Cost".
    EXPECT_TRUE(card.rowLabels().contains(QStringLiteral("Cost")));
    EXPECT_EQ(labelText(&card, QStringLiteral("title-sheet-api-value-text")), QStringLiteral("\u2248 $0.42"));

    // Not live with a failed activity: "Not running".
    in.info.live = false;
    // The activity was filled in by sheetInfo(), so it can be dereferenced. Being not live has to
    // win over the failed state.
    in.info.activity->state = SessionActivity::State::failed;
    card.setInputs(in);
    auto* status = card.findChild<QWidget*>(QStringLiteral("title-sheet-status"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->accessibleName(), QStringLiteral("Status, Not running"));

    // Setting the same inputs again rebuilds nothing.
    const int rebuilds = card.rebuildCount();
    // The inputs are compared by value: an equal set must not cost a rebuild, since a poll can
    // deliver the same figures time after time.
    card.setInputs(in);
    EXPECT_EQ(card.rebuildCount(), rebuilds);
}

// The bar polls by the same rules as the sheet but takes no height while it has nothing to say.
TEST_F(SessionTitleSheetTest, UsageBarStates)
{
    // The bar gets its own activity source but shares the fixture's clock, because settle() looks
    // for sleepers on that clock.
    ManualSceneActivity barScene(true);
    SessionUsageBarView bar(client(), kSheetTarget, &barScene, &clock);
    EXPECT_EQ(bar.height(), 0);
    EXPECT_TRUE(bar.summary().isEmpty());
    bar.show();
    settle(1);
    EXPECT_EQ(bar.summary(), QStringLiteral("1.2M tokens \u00B7 ~$13 API value \u00B7 32% of 200K"));
    EXPECT_EQ(bar.accessibleName(), QStringLiteral("Session usage: ") + bar.summary());
    EXPECT_TRUE(bar.toolTip().contains(QStringLiteral("claude-sonnet-4")));
    EXPECT_GT(bar.height(), 0);
    QTest::mouseClick(&bar, Qt::LeftButton);
    EXPECT_TRUE(bar.isBreakdownShown());
    // Closes the popover itself and not through the bar, so the bar has to notice that its
    // breakdown has gone.
    bar.breakdownPopover()->close();
    EXPECT_FALSE(bar.isBreakdownShown());

    // An unchanged poll does not redraw.
    const int refreshes = bar.refreshCount();
    clock.advance(10'000);
    settle(2);
    EXPECT_EQ(bar.refreshCount(), refreshes);

    // Inactive: empty at once.
    barScene.setActive(false);
    EXPECT_TRUE(bar.summary().isEmpty());
    EXPECT_EQ(bar.height(), 0);
    barScene.setActive(true);
    settle(3);
    EXPECT_FALSE(bar.summary().isEmpty());

    // An unsupported CLI leaves the bar empty.
    bar.setTarget({QStringLiteral("workstation"), QStringLiteral("opencode"), QStringLiteral("oc-118")});
    // Changing the target reads at once, with no clock advance. The read goes out for this CLI
    // too; it is the answer that leaves the summary empty.
    settle(4);
    EXPECT_TRUE(bar.summary().isEmpty());
}

} // namespace
