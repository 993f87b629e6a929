// What surrounds the Computer screen's stage, widget by widget: the off
// card's three modes, the top bar's menu rows for each state and name (the
// menu closes before its action runs, once), its chips and their wrapping,
// the slot switcher's cells and cards, and the screens.
#include "TolvaneKit/models/computer/ComputerSwitcherCell.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/views/computer/ComputerKeepWarmSetting.h"
#include "TolvaneKit/views/computer/ComputerLoginCard.h"
#include "TolvaneKit/views/computer/ComputerOffCard.h"
#include "TolvaneKit/views/computer/ComputerStatusChips.h"
#include "TolvaneKit/views/computer/ComputerSwitcher.h"
#include "TolvaneKit/views/computer/ComputerTopBar.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

namespace tolvane {
namespace {

// Turns JSON written in a test into the status that the top bar, the chips and the switcher cells
// are built from. A null pointer means no status has arrived, which is not the same as a status
// without a state: the menu test expects different rows for the two. Text that does not parse
// gives an empty object, so a typo in a test's JSON shows up as missing fields and not as a parse
// error.
std::optional<ComputerStatus> chromeStatus(const char* text)
{
    if (!text) return std::nullopt;
    return ComputerStatus::fromJson(QJsonDocument::fromJson(QByteArray(text)).object(), QString());
}

// Saves a picture only when TOLVANE_SCREENS_DIR is set; otherwise the tests run without writing
// files. Once it is set, a picture that cannot be saved fails the test.
void chromeScreen(QWidget* widget, const QString& name)
{
    // Runs before the early return, so pending layout and paint events are handled whether or not
    // a picture is taken.
    QApplication::processEvents();
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (screens.isEmpty()) return;
    QDir().mkpath(screens);
    EXPECT_TRUE(widget->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// The client points at the local machine. It keeps a plain pointer to the session, so the caller
// must declare the session before whatever holds the client.
ComputerClient chromeClient(URLSession& session)
{
    const APIClient api(QUrl(QStringLiteral("http://127.0.0.1:9")), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
    return ComputerClient(api, &session);
}

} // namespace

// One card goes through checking, off and starting in turn, so anything a mode leaves behind shows
// up in the next. The off and starting modes share an object name; only checking has its own.
TEST(ComputerOffCard, EachModeHasItsWordsAndOnlyOffTurnsOn)
{
    ComputerOffCard card;
    int pressed = 0;
    QObject::connect(&card, &ComputerOffCard::turnOnPressed, [&] { ++pressed; });
    card.show();
    struct Case {
        ComputerOffCard::Mode mode;
        QString id;
        QString title;
        QString line;
        bool button;
        bool enabled;
        QString label;
        int pressesAfterClick;
    };
    const QList<Case> cases{
        {ComputerOffCard::Mode::checking, "computer-checking-card", "Checking your computer…", "One moment while Tolvane reads its state.",
         false, false, "", 0},
        {ComputerOffCard::Mode::off, "computer-off-card", "Your computer is off", "It wakes in a second and keeps the pages you had open.",
         true, true, "Turn on", 1},
        {ComputerOffCard::Mode::starting, "computer-off-card", "Starting your computer…", "Chrome is coming up. This takes a few seconds.",
         true, false, "Starting…", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString() + " " + c.title.toStdString());
        card.setMode(c.mode);
        // The connection lasts for the whole test, so the count starts again for each mode.
        pressed = 0;
        EXPECT_EQ(card.objectName(), c.id);
        EXPECT_EQ(card.title(), c.title);
        EXPECT_EQ(card.line(), c.line);
        EXPECT_EQ(card.width(), ComputerOffCard::cardWidth);
        EXPECT_EQ(card.button()->isVisible(), c.button);
        // The button is also looked up by its object name. The first half guards the second:
        // without a child of that name, isVisible() is not called on null.
        EXPECT_EQ(card.findChild<QWidget*>("computer-turn-on") && card.findChild<QWidget*>("computer-turn-on")->isVisible(), c.button);
        if (!c.button) continue;
        EXPECT_EQ(card.button()->isEnabled(), c.enabled);
        EXPECT_EQ(card.button()->text(), c.label);
        EXPECT_EQ(card.button()->height(), 38);
        // Starting: a small spinner in the button where the power symbol was.
        EXPECT_EQ(card.button()->isBusy(), c.mode == ComputerOffCard::Mode::starting);
        // In the starting mode the button is disabled, and Qt ignores clicks on a disabled button,
        // so the count stays at 0.
        QTest::mouseClick(card.button(), Qt::LeftButton);
        EXPECT_EQ(pressed, c.pressesAfterClick);
        EXPECT_EQ(card.mode(), c.mode) << "the card changes only when the screen says so";
    }
    // The long line wraps inside the card.
    card.setMode(ComputerOffCard::Mode::off);
    EXPECT_LE(card.lineLabel()->width(), ComputerOffCard::cardWidth - 40);
    // Taller than one line of its own font, together with the width limit above, means that the
    // text did wrap.
    EXPECT_GT(card.lineLabel()->height(), QFontMetrics(card.lineLabel()->font()).height());
}

TEST(ComputerOffCard, Screen)
{
    QWidget back;
    // A plain child-holding widget paints its palette's background colour only with this set.
    back.setAutoFillBackground(true);
    back.setPalette(QPalette(Qt::black));
    back.resize(420, 300);
    auto* card = new ComputerOffCard(&back);
    card->setMode(ComputerOffCard::Mode::off);
    // The position below is worked out from the card's size, so the card must have its final size
    // first.
    card->adjustSize();
    card->move((420 - card->width()) / 2, (300 - card->height()) / 2);
    back.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&back));
    chromeScreen(&back, QStringLiteral("computer-off-card"));
}

// Among these cases only "off" and a status without a state offer "Turn on"; no status at all,
// "starting", "ready" and even "Ready" offer restart and turn off. Without a name the restart row
// says "computer" while the on and off rows name nothing.
TEST(ComputerTopBar, MenuRowsFollowTheStateAndTheName)
{
    struct Case {
        const char* status;
        std::optional<QString> name;
        QStringList rows;
    };
    const QList<Case> cases{
        {nullptr, std::nullopt, {"Restart computer", "Turn off"}},
        {nullptr, QStringLiteral("Computer 2"), {"Restart Computer 2", "Turn off Computer 2"}},
        {R"({"ok": true})", std::nullopt, {"Turn on"}},
        {R"({"ok": true, "state": "off"})", QStringLiteral("Computer 3"), {"Turn on Computer 3"}},
        {R"({"ok": true, "state": "starting"})", std::nullopt, {"Restart computer", "Turn off"}},
        {R"({"ok": true, "state": "ready"})", QStringLiteral("Computer 1"), {"Restart Computer 1", "Turn off Computer 1"}},
        {R"({"ok": true, "state": "Ready"})", std::nullopt, {"Restart computer", "Turn off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status ? c.status : "no status");
        ComputerTopBar bar;
        bar.resize(900, 60);
        bar.show();
        bar.setInputs(chromeStatus(c.status), c.name, std::nullopt);
        QTest::mouseClick(bar.menuButton(), Qt::LeftButton);
        // The click comes back with the menu still open, so the test can read its rows and press
        // the button again.
        ASSERT_TRUE(bar.menu() && bar.menu()->isVisible());
        QStringList rows;
        for (QAbstractButton* row : bar.menuRows()) rows.append(row->text());
        EXPECT_EQ(rows, c.rows);
        EXPECT_FALSE(bar.keepWarmSetting()) << "no client, no keep-warm row";
        QTest::mouseClick(bar.menuButton(), Qt::LeftButton);
        EXPECT_TRUE(bar.menu() && bar.menu()->isVisible()) << "pressing again keeps it open";
        bar.menu()->close();
    }
}

// Checks the order inside one click: the menu must already be closed when the signal arrives.
// Afterwards the menu is opened once more to check the colour of its rows.
TEST(ComputerTopBar, ARowClosesTheMenuThenActsOnce)
{
    // Declared before the bar, so it is destroyed after it; the bar's client points at this
    // session.
    URLSession session;
    ComputerTopBar bar;
    bar.resize(900, 60);
    bar.show();
    bar.setInputs(chromeStatus(R"({"ok": true, "state": "ready"})"), QStringLiteral("Computer 1"), chromeClient(session));
    struct Signal {
        QString row;
        // A pointer to the signal itself lets one loop body connect to either of them.
        void (ComputerTopBar::*signal)();
    };
    const QList<Signal> signals_{{"computer-menu-restart", &ComputerTopBar::restartPressed}, {"computer-menu-stop", &ComputerTopBar::stopPressed}};
    for (const Signal& s : signals_) {
        SCOPED_TRACE(s.row.toStdString());
        int calls = 0;
        // Starts as true, so a signal that never comes cannot pass for a menu that closed in time.
        bool menuOpenAtCall = true;
        const QMetaObject::Connection connection = QObject::connect(&bar, s.signal, [&] {
            ++calls;
            menuOpenAtCall = bar.menu() && bar.menu()->isVisible();
        });
        // Needed on each turn, because pressing a row closes the menu.
        bar.openMenu();
        ASSERT_TRUE(bar.keepWarmSetting()) << "a client adds the keep-warm row";
        QAbstractButton* row = nullptr;
        for (QAbstractButton* r : bar.menuRows())
            if (r->objectName() == s.row) row = r;
        ASSERT_TRUE(row);
        QTest::mouseClick(row, Qt::LeftButton);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(menuOpenAtCall);
        // The lambda refers to variables of this turn of the loop. Left connected, it would write
        // to them after they are gone.
        QObject::disconnect(connection);
    }
    bar.openMenu();
    for (QAbstractButton* row : bar.menuRows()) {
        const bool danger = row->objectName() == QLatin1String("computer-menu-stop");
        const QImage image = row->grab().toImage();
        // Looks for one clearly red pixel in the drawn row: strong red with weak green and blue,
        // so white or grey text does not count. Only the turn-off row may have one.
        bool red = false;
        for (int x = 0; x < image.width() && !red; ++x)
            for (int y = 0; y < image.height() && !red; ++y) {
                const QColor c = image.pixelColor(x, y);
                red = c.red() > 180 && c.green() < 120 && c.blue() < 120;
            }
        EXPECT_EQ(red, danger) << row->text().toStdString();
    }
    ASSERT_TRUE(bar.menu());
    chromeScreen(bar.menu(), QStringLiteral("computer-top-bar-menu"));
    if (bar.menu()) bar.menu()->close();
}

// Measures the layout on both sides of its two limits: 628 against 627 for moving the chips out of
// the top line, and the exact fit against one point less for splitting them over two lines. A
// chipRows of 0 stands for the wide form.
TEST(ComputerTopBar, ChipsSitInTheRowWhenWideAndWrapUnderItWhenNarrow)
{
    const std::optional<ComputerStatus> status = chromeStatus(
        R"({"ok": true, "state": "ready", "controller": "none", "memoryMb": 900, "memoryLimitMb": 4096,
            "exitNode": {"name": "workstation", "healthy": true}})");
    struct Case {
        int width;
        bool compact;
        int chipRows;
    };
    // Wide: one line. Narrow: a second line, where both chips share a row while
    // they fit exactly, and the second wraps one point narrower.
    ComputerChip probe;
    // The same probe is filled twice and measured in between, so the limit follows the fonts of
    // the machine and not fixed numbers.
    ComputerStatusChips::showStatus(probe, status);
    const int statusWidth = probe.sizeHint().width();
    ComputerStatusChips::showExit(probe, status);
    // The narrowest bar that holds both chips on one line: 28 points the chips cannot use, plus 8
    // between them. Chips of 150 and 170 would need 28 + 150 + 8 + 170 = 356, and 355 would wrap.
    const int both = 28 + statusWidth + 8 + probe.sizeHint().width();
    // The last two cases expect the compact form, so the fit has to lie below 627. Very wide fonts
    // stop the test here and do not give puzzling failures further down.
    ASSERT_LT(both, 627);
    const QList<Case> cases{{900, false, 0}, {628, false, 0}, {627, true, 1}, {both, true, 1}, {both - 1, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ComputerTopBar bar;
        bar.setInputs(status, QStringLiteral("Computer 1"), std::nullopt);
        bar.resize(c.width, 60);
        bar.show();
        // The first resize settles the width; only then can the bar tell how much height its
        // wrapped chips need. The larger of the two answers leaves room for every line.
        bar.resize(c.width, std::max(bar.sizeHint().height(), bar.heightForWidth(c.width)));
        QApplication::processEvents();
        ASSERT_EQ(bar.width(), c.width);
        EXPECT_EQ(bar.isCompact(), c.compact);
        EXPECT_EQ(bar.chipRow()->isVisible(), c.compact);
        EXPECT_EQ(bar.statusChip()->height(), ComputerChip::chipHeight);
        EXPECT_EQ(bar.exitChip()->text(), "Home · workstation");
        EXPECT_EQ(bar.statusChip()->toolTip(), "900 MB of 4096 MB used");
        if (!c.compact) {
            // Compares the vertical centres, because the chip and the menu button need not have
            // the same height.
            EXPECT_EQ(bar.statusChip()->y() + bar.statusChip()->height() / 2, bar.menuButton()->y() + bar.menuButton()->height() / 2);
            continue;
        }
        // In the compact form the chips are children of the chip row, so the positions below count
        // from the row's top and not the bar's.
        EXPECT_EQ(bar.statusChip()->parentWidget(), bar.chipRow());
        EXPECT_EQ(bar.statusChip()->y(), 0);
        // A chip is 28 high with 8 between lines: the second line starts at 28 + 8 = 36, and two
        // lines take 28 + 8 + 28 = 64.
        EXPECT_EQ(bar.exitChip()->y(), c.chipRows == 1 ? 0 : 36);
        EXPECT_EQ(bar.chipRow()->height(), c.chipRows == 1 ? 28 : 64);
    }
}

// The first four inputs give no cells: no list, an empty list, a status that is not ok although it
// lists a slot, and no status. The rest checks how a pending action changes a cell and when a
// badge carries a number.
TEST(ComputerSwitcherCell, CellsFromTheStatusAndThePending)
{
    const MachineDirectory machines;
    EXPECT_TRUE(ComputerSwitcherCell::cells(chromeStatus(R"({"ok": true})"), {}, machines).isEmpty());
    EXPECT_TRUE(ComputerSwitcherCell::cells(chromeStatus(R"({"ok": true, "computers": []})"), {}, machines).isEmpty());
    EXPECT_TRUE(ComputerSwitcherCell::cells(chromeStatus(R"({"ok": false, "computers": [{"slot": 1}]})"), {}, machines).isEmpty());
    EXPECT_TRUE(ComputerSwitcherCell::cells(std::nullopt, {}, machines).isEmpty());

    const std::optional<ComputerStatus> status = chromeStatus(R"({"ok": true, "computers": [
        {"slot": 1, "state": "ready", "controller": "human"},
        {"slot": 2, "state": "off"},
        {"slot": 3, "state": "ready", "needsHuman": {"kind": "captcha", "count": 3}},
        {"slot": 4, "state": "off", "needsHuman": {"kind": "captcha", "count": 1}}]})");
    // The pending actions are keyed by slot number, not by position in the list. The start makes
    // slot 2 read as starting while the server still says off; the stop for slot 1 is passed over.
    const QList<ComputerSwitcherCell> cells =
        ComputerSwitcherCell::cells(status, {{2, QStringLiteral("start")}, {1, QStringLiteral("stop")}}, machines);
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells[0].state, "ready") << "a pending stop changes nothing";
    EXPECT_EQ(cells[0].who, "You");
    EXPECT_EQ(cells[1].state, "starting");
    EXPECT_EQ(cells[1].accessibilityText(), "Computer 2, starting, Starting…");
    EXPECT_TRUE(cells[2].needsYou);
    EXPECT_EQ(cells[2].badge, "Needs you · 3");
    // ", needs you" is 11 characters long, so this compares just the end of the text.
    EXPECT_EQ(cells[2].accessibilityText().right(11), ", needs you");
    // A count of 1 leaves the number out, where 3 gives "Needs you · 3". The badge shows even
    // though this computer is off.
    EXPECT_EQ(cells[3].badge, "Needs you");
    EXPECT_EQ(cells[3].name(), "Computer 4");

    // A lone answer without a slot number is Computer 1 and takes slot 1's pending action.
    const ComputerSwitcherCell lone = ComputerSwitcherCell::make(*chromeStatus(R"({"ok": true, "state": "off"})"), QStringLiteral("restart"), machines);
    EXPECT_EQ(lone.name(), "Computer 1");
    // A pending restart reads as starting, just as a pending start does, although the answer
    // itself says off.
    EXPECT_EQ(lone.state, "starting");
    EXPECT_EQ(lone.who, "Starting…");
}

// The switcher shows and hides itself as its cells come and go; the test never calls show() on it.
// Cards are looked up by slot number, and a slot without a cell has no card.
TEST(ComputerSwitcher, CardsSelectAndNoCellsDrawNothing)
{
    QWidget host;
    auto* switcher = new ComputerSwitcher(&host);
    host.resize(900, 120);
    switcher->resize(900, 80);
    host.show();
    EXPECT_FALSE(switcher->isVisible()) << "no cells, nothing drawn";
    const MachineDirectory machines;
    const std::optional<ComputerStatus> status = chromeStatus(R"({"ok": true, "computers": [
        {"slot": 1, "state": "ready", "controller": "agent", "agent": {"title": "Release checklist"}},
        {"slot": 2, "state": "ready", "needsHuman": {"kind": "captcha", "count": 2}},
        {"slot": 3, "state": "off"}]})");
    switcher->setCells(ComputerSwitcherCell::cells(status, {}, machines), 1);
    switcher->adjustSize();
    // The width stays at 900 and only the height follows the cells, as adjustSize() may have
    // changed both.
    switcher->resize(900, switcher->sizeHint().height());
    EXPECT_TRUE(switcher->isVisible());
    EXPECT_EQ(switcher->objectName(), "computer-switcher");
    ASSERT_TRUE(switcher->card(3));
    EXPECT_FALSE(switcher->card(4));
    // The badge's object name ends in the slot number, so its presence can be checked for each
    // slot separately.
    EXPECT_TRUE(switcher->findChild<QWidget*>("computer-slot-needs-you-2"));
    EXPECT_FALSE(switcher->findChild<QWidget*>("computer-slot-needs-you-1"));
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(switcher->card(1))->isChecked()) << "the active card is selected";
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(switcher->card(2))->isChecked());
    QList<int> chosen;
    QObject::connect(switcher, &ComputerSwitcher::selected, [&](int slot) { chosen.append(slot); });
    QTest::mouseClick(switcher->card(3), Qt::LeftButton);
    // The signal carries the slot number: the third card gives 3, not its index 2.
    EXPECT_EQ(chosen, QList<int>{3});
    chromeScreen(switcher, QStringLiteral("computer-switcher"));
    // Comes after the picture, because taking the cells away hides the switcher again.
    switcher->setCells({}, 1);
    EXPECT_FALSE(switcher->isVisible());
}

// No link and an empty link are treated alike: the buttons give way to the waiting text. Any other
// text brings the buttons, whatever its scheme, and the scheme is judged only when Open is
// pressed.
TEST(ComputerLoginCard, OnlyAnHttpsLinkOpensAndEveryLinkCopies)
{
    struct Case {
        std::optional<QString> link;
        bool buttons;
        bool opens;
    };
    const QList<Case> cases{
        {std::nullopt, false, false},
        {QString(), false, false},
        {QStringLiteral("https://login.example.com/connect?code=1"), true, true},
        {QStringLiteral("http://login.example.com/connect"), true, false},
        {QStringLiteral("javascript:alert(1)"), true, false},
        {QStringLiteral("file:///etc/passwd"), true, false},
        {QStringLiteral("mailto:owner@example.com"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.value_or("(none)").toStdString());
        ManualClock clock;
        test::FakeClipboard clipboard;
        test::FakeURLOpener opener;
        // The card works on fakes, so no browser opens and the real clipboard stays untouched.
        // They are declared before the card and so outlive it.
        ComputerLoginCard card(&clock, &clipboard, &opener);
        QStringList errors;
        QObject::connect(&card, &ComputerLoginCard::errorRaised, [&](const QString& text) { errors.append(text); });
        card.setLoginUrl(c.link);
        card.show();
        EXPECT_EQ(card.objectName(), "computer-login-card");
        EXPECT_EQ(card.title(), "Connect home internet");
        EXPECT_EQ(card.copyButton()->isVisible(), c.buttons);
        EXPECT_EQ(card.openButton()->isVisible(), c.buttons);
        EXPECT_EQ(card.waitingLabel()->isVisible(), !c.buttons);
        if (!c.buttons) {
            EXPECT_EQ(card.waitingLabel()->text(),
                      "The sign-in link has not arrived from the server yet. It shows here as soon as it does.");
            continue;
        }
        QTest::mouseClick(card.openButton(), Qt::LeftButton);
        EXPECT_EQ(opener.opened.size(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(opener.opened.first(), QUrl(*c.link));
        }
        // A refused link raises the notice exactly once, and a link that opens raises none.
        EXPECT_EQ(errors, c.opens ? QStringList{} : QStringList{ComputerLoginCard::refusedNotice()});
        // Copying does not look at the scheme, so a link that Open has just refused can still be
        // copied.
        QTest::mouseClick(card.copyButton(), Qt::LeftButton);
        EXPECT_EQ(clipboard.contents, *c.link) << "the text is copied as it is";
        EXPECT_EQ(card.copyButton()->text(), "Copied");
    }
}

// The second press at 1000 must not start the time again. Counted from the first press the label
// changes back at 1000 + 399 + 1 = 1400; counted from the second it would last until 2400.
TEST(ComputerLoginCard, CopiedLastsFromTheFirstPress)
{
    ManualClock clock;
    test::FakeClipboard clipboard;
    test::FakeURLOpener opener;
    ComputerLoginCard card(&clock, &clipboard, &opener);
    card.setLoginUrl(QStringLiteral("https://login.example.com/connect"));
    card.show();
    QTest::mouseClick(card.copyButton(), Qt::LeftButton);
    clock.advance(1000);
    QTest::mouseClick(card.copyButton(), Qt::LeftButton);
    EXPECT_EQ(card.copyButton()->text(), "Copied");
    clock.advance(399);
    // 1399 after the first press, the last moment at which the label must still stand.
    EXPECT_EQ(card.copyButton()->text(), "Copied");
    clock.advance(1);
    EXPECT_EQ(card.copyButton()->text(), "Copy link") << "1.4 s after the first press";

    QWidget back;
    back.setAutoFillBackground(true);
    back.setPalette(QPalette(Qt::black));
    back.resize(440, 320);
    // A second card for the picture, owned by the backdrop. It has not been pressed, so it shows
    // its usual copy label.
    auto* shown = new ComputerLoginCard(&clock, &clipboard, &opener, &back);
    shown->setLoginUrl(QStringLiteral("https://login.example.com/connect"));
    shown->adjustSize();
    shown->move((440 - shown->width()) / 2, (320 - shown->height()) / 2);
    back.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&back));
    chromeScreen(&back, QStringLiteral("computer-login-card"));
}

} // namespace tolvane
