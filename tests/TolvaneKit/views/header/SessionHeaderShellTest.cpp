// The header shell and its pieces, offscreen: the pill's segments and
// dividers, the shell's names, labels and popovers, the surface menu and the
// terminal caret's two drawings.
#include "TolvaneKit/components/TerminalCaretGlyph.h"
#include "TolvaneKit/components/rail/SessionHeaderPill.h"
#include "TolvaneKit/components/rail/SessionRoundButton.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/design/TitleSheetType.h"
#include "TolvaneKit/views/header/SessionHeaderPopover.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneKit/views/header/SessionHeaderTitleButton.h"
#include "TolvaneKit/views/header/SessionSurfaceMenu.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTimeZone>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>

using namespace tolvane;

namespace {

// Builds the header's widgets directly and checks them through object names, accessible names,
// geometry and signals. The pill tests read its row from left to right, and the shell tests get a
// shown shell from ShellFixture, with two labels as the sheet and the menu. A manual clock is
// handed to the shell and the caret, so poses can be compared with exact numbers. Pictures go to a
// snapshots folder beside the test program, created on first use; they are saved for viewing and
// not compared with earlier ones.
QString headerSnapshotDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    QDir().mkpath(dir);
    return dir;
}

// Counts by object name at any depth, so it also notices a divider left behind after its segment
// is gone.
int dividers(const QWidget& pill)
{
    return int(pill.findChildren<QWidget*>(QStringLiteral("session-header-pill-divider")).size());
}

/// The objectNames of the pill's row from left to right.
QStringList pillOrder(const SessionHeaderPill& pill)
{
    // Takes direct children that are not hidden and sorts them by x, since child order is the
    // order of creation and not of place. The pill has to be shown first, or the layout has not
    // given the positions yet.
    QList<QWidget*> children;
    for (QObject* o : pill.children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isHidden()) children.append(w);
    std::sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    QStringList names;
    for (QWidget* w : children) names.append(w->objectName());
    return names;
}

// Made without a parent. The pill adopts it, which is why pillOrder finds it among the pill's
// children, and it is deleted with the pill.
QWidget* trailingButton()
{
    auto* b = SessionPillButton::moreGlyph();
    b->setObjectName(QStringLiteral("trailing"));
    return b;
}

TEST(SessionHeaderPill, SegmentsDividersAndSize)
{
    const SessionPillSegment mode{QStringLiteral("terminal"), QStringLiteral("apple.terminal"),
                                  QStringLiteral("Switch to Terminal")};
    {
        SessionHeaderPill pill(std::nullopt, nullptr, trailingButton());
        pill.show();
        EXPECT_EQ(pillOrder(pill), QStringList{QStringLiteral("trailing")});
        EXPECT_EQ(pill.capsuleRect().height(), 48);
        // The button's width plus 4 on each side; a lone segment adds no divider.
        EXPECT_EQ(pill.capsuleRect().width(), 4 + SessionPillButton::width + 4);
    }
    {
        SessionHeaderPill pill(mode, nullptr, trailingButton());
        pill.show();
        EXPECT_EQ(pillOrder(pill), (QStringList{QStringLiteral("session-header-terminal"),
                                                QStringLiteral("session-header-pill-divider"),
                                                QStringLiteral("trailing")}));
        auto* segment = pill.findChild<SessionPillButton*>(QStringLiteral("session-header-terminal"));
        ASSERT_TRUE(segment);
        EXPECT_EQ(segment->size(), QSize(40, 38));
        EXPECT_EQ(segment->accessibleName(), QStringLiteral("Switch to Terminal"));
        EXPECT_EQ(pill.findChild<QWidget*>(QStringLiteral("session-header-pill-divider"))->size(), QSize(1, 22));
        QSignalSpy pressed(&pill, &SessionHeaderPill::modePressed);
        QTest::mouseClick(segment, Qt::LeftButton);
        ASSERT_EQ(pressed.size(), 1);
        // The signal carries the first member of the segment, the same word that ends the button's
        // object name.
        EXPECT_EQ(pressed[0][0].toString(), QStringLiteral("terminal"));
        // A corner outside the capsule takes no press.
        QTest::mouseClick(segment, Qt::LeftButton, {}, QPoint(1, 1));
        // Still the one press from before: the point is inside the widget's rectangle, yet the
        // round shape decides what counts as a press.
        EXPECT_EQ(pressed.size(), 1);

        // Removing the mode has to take its divider along, or the pill would begin with a line.
        pill.setMode(std::nullopt);
        EXPECT_EQ(dividers(pill), 0);
        pill.setMode(SessionPillSegment{QString(), QStringLiteral("bubble.left"), QStringLiteral("Switch to Chat")});
        // The object name is a fixed prefix plus the mode's name, so an empty name leaves the bare
        // prefix. The segment is still built: having a mode is what counts, not its name.
        EXPECT_TRUE(pill.findChild<QWidget*>(QStringLiteral("session-header-")));
    }
    {
        // The second argument takes an arbitrary widget and gets a divider just as a mode does.
        // Like the trailing button, it is made without a parent and adopted.
        auto* rail = new QWidget;
        rail->setObjectName(QStringLiteral("rail"));
        rail->setFixedSize(40, 38);
        SessionHeaderPill pill(std::nullopt, rail, trailingButton());
        pill.show();
        EXPECT_EQ(pillOrder(pill), (QStringList{QStringLiteral("rail"), QStringLiteral("session-header-pill-divider"),
                                                QStringLiteral("trailing")}));
    }
}

SessionActivity headerActivity(SessionActivity::State state)
{
    SessionActivity a;
    a.state = state;
    return a;
}

// Serves one shell: the labels are handed over to it and not deleted here, so a test that needs a
// second shell makes a second fixture. It must be declared before the shell, which keeps a pointer
// to the clock and therefore has to be destroyed first.
struct ShellFixture {
    QLabel* sheet = new QLabel(QStringLiteral("sheet content"));
    QLabel* menu = new QLabel(QStringLiteral("menu content"));
    ManualClock clock;

    // hasMoreAction decides what the more button does: true sends a signal to the host, false
    // opens the menu. Without a status the title shows no activity.
    std::unique_ptr<SessionHeaderShell> make(bool hasMoreAction, std::optional<SessionActivity> status,
                                             QString subtitle = QStringLiteral("server \u00B7 Claude Code"))
    {
        SessionHeaderShell::Content c;
        c.title = QStringLiteral("Fix the flaky build");
        c.subtitle = std::move(subtitle);
        c.status = status;
        c.leftLabel = QStringLiteral("Hide sessions");
        c.mode = SessionPillSegment{QStringLiteral("terminal"), QStringLiteral("apple.terminal"),
                                    QStringLiteral("Switch to Terminal")};
        c.hasMoreAction = hasMoreAction;
        c.titleSheet = sheet;
        c.menu = menu;
        c.clock = &clock;
        auto shell = std::make_unique<SessionHeaderShell>(std::move(c));
        shell->resize(720, 72);
        shell->show();
        return shell;
    }
};

TEST(SessionHeaderShell, NamesLabelsAndStatus)
{
    ShellFixture f;
    auto shell = f.make(true, std::nullopt);
    auto* left = shell->findChild<SessionRoundButton*>(QStringLiteral("session-header-left"));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->accessibleName(), QStringLiteral("Hide sessions"));
    EXPECT_EQ(left->systemImage(), QStringLiteral("sidebar.left"));
    auto* title = shell->findChild<SessionHeaderTitleButton*>(QStringLiteral("session-header-title-button"));
    ASSERT_TRUE(title);
    EXPECT_GE(title->height(), 48);
    EXPECT_TRUE(shell->findChild<QWidget*>(QStringLiteral("session-header-actions")));
    EXPECT_EQ(shell->moreButton()->accessibleName(), QStringLiteral("Session actions"));
    EXPECT_EQ(shell->moreButton()->toolTip(), QStringLiteral("Session actions"));

    // No status: grey dot, plain subtitle, no status part.
    EXPECT_EQ(title->accessibleName(),
              QStringLiteral("Fix the flaky build, server \u00B7 Claude Code. Session details and model"));
    EXPECT_FALSE(title->shimmers());
    // Pulsing states shimmer; every other state is plain text.
    for (auto state : {SessionActivity::State::working, SessionActivity::State::waiting_on_helpers}) {
        // The same shell goes through every state, so this also checks that a later status
        // replaces the look of the one before.
        shell->setStatus(headerActivity(state));
        EXPECT_TRUE(title->shimmers());
        EXPECT_TRUE(title->isMoving());
    }
    // waiting belongs here and waiting_on_helpers above: despite the similar names, just the
    // latter moves.
    for (auto state : {SessionActivity::State::idle, SessionActivity::State::waiting, SessionActivity::State::locked,
                       SessionActivity::State::disconnected, SessionActivity::State::failed,
                       SessionActivity::State::unknown}) {
        shell->setStatus(headerActivity(state));
        EXPECT_FALSE(title->shimmers());
        EXPECT_FALSE(title->isMoving());
    }
    shell->setStatus(headerActivity(SessionActivity::State::idle));
    // The status is spoken as a third part after title and subtitle, before the fixed ending;
    // without a status that part and its comma are left out.
    EXPECT_EQ(title->accessibleName(),
              QStringLiteral("Fix the flaky build, server \u00B7 Claude Code, Idle. Session details and model"));
    // Motion stops while animation is not allowed.
    shell->setStatus(headerActivity(SessionActivity::State::working));
    // Stops the motion while the status stays working. Allowing it again resumes without another
    // setStatus call.
    shell->setAnimating(false);
    EXPECT_FALSE(title->isMoving());
    shell->setAnimating(true);
    EXPECT_TRUE(title->isMoving());

    // An empty subtitle keeps its separator.
    shell->setStatus(std::nullopt);
    shell->setSubtitle(QString());
    EXPECT_EQ(title->accessibleName(), QStringLiteral("Fix the flaky build, . Session details and model"));

    // A long title: the tooltip holds all of it (escaped), the button keeps its width.
    const QString longTitle = QStringLiteral("<b>Refactor</b> ") + QString(200, QLatin1Char('x'));
    shell->setTitle(longTitle);
    // Qt renders a tooltip that looks like markup as rich text, so unescaped the <b> would vanish
    // and the word turn bold instead of the title being shown as written.
    EXPECT_EQ(title->toolTip(), longTitle.toHtmlEscaped());
    // More than 200 characters would not fit in the 720 of the shell, so the title has to be cut
    // rather than widen its button.
    EXPECT_LE(title->width(), shell->width());

    shell->setLeftLabel(QStringLiteral("Show sessions"));
    EXPECT_EQ(left->accessibleName(), QStringLiteral("Show sessions"));
    EXPECT_EQ(left->toolTip(), QStringLiteral("Show sessions"));
    QSignalSpy leftPressed(shell.get(), &SessionHeaderShell::leftPressed);
    // Aims at the middle of the drawn circle, wherever it lies within the widget's rectangle.
    QTest::mouseClick(left, Qt::LeftButton, {}, left->circleRect().center().toPoint());
    EXPECT_EQ(leftPressed.size(), 1);
}

TEST(SessionHeaderShell, MoreButtonRunsTheActionOrOpensTheMenu)
{
    ShellFixture f;
    {
        auto shell = f.make(true, std::nullopt);
        QSignalSpy more(shell.get(), &SessionHeaderShell::moreRequested);
        QTest::mouseClick(shell->moreButton(), Qt::LeftButton);
        // With an action the press is only reported, and the shell leaves its own menu closed.
        EXPECT_EQ(more.size(), 1);
        EXPECT_FALSE(shell->isMenuShown());
        // The host may still open it itself.
        shell->setMenuShown(true);
        EXPECT_TRUE(shell->isMenuShown());
        shell->setMenuShown(false);
    }
    ShellFixture g;
    auto shell = g.make(false, std::nullopt);
    QSignalSpy more(shell.get(), &SessionHeaderShell::moreRequested);
    QSignalSpy menuShown(shell.get(), &SessionHeaderShell::menuShownChanged);
    QTest::mouseClick(shell->moreButton(), Qt::LeftButton);
    EXPECT_EQ(more.size(), 0);
    ASSERT_TRUE(shell->isMenuShown());
    EXPECT_EQ(shell->menuPopover()->content(), g.menu);
    EXPECT_TRUE(g.menu->isVisible());
    // Closes the popover itself, not through the shell, so this checks that the shell follows a
    // close it did not start.
    shell->menuPopover()->close();
    EXPECT_FALSE(shell->isMenuShown());
    // One signal for opening and one for closing; the second carries false.
    ASSERT_EQ(menuShown.size(), 2);
    EXPECT_FALSE(menuShown[1][0].toBool());
}

TEST(SessionHeaderShell, TitleAreaOpensTheSheetAndClosingReportsOnce)
{
    ShellFixture f;
    auto shell = f.make(true, headerActivity(SessionActivity::State::working));
    // The sheet's content exists before the popover ever opens.
    EXPECT_EQ(shell->titleSheetPopover()->content(), f.sheet);
    QSignalSpy dismissed(shell.get(), &SessionHeaderShell::titleSheetDismissed);
    auto* title = shell->titleButton();
    // The empty space right of the text opens it too.
    QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(title->width() - 3, title->height() / 2));
    ASSERT_TRUE(shell->isTitleSheetShown());
    EXPECT_TRUE(f.sheet->isVisible());
    shell->grab().save(headerSnapshotDir() + QStringLiteral("/session-header-shell.png"));
    // The key goes to the popover, which handles Escape itself; the shell learns of it through the
    // close.
    QTest::keyClick(shell->titleSheetPopover(), Qt::Key_Escape);
    EXPECT_FALSE(shell->isTitleSheetShown());
    EXPECT_EQ(dismissed.size(), 1);
    // Opened and closed by the host: once more.
    shell->setTitleSheetShown(true);
    shell->setTitleSheetShown(false);
    EXPECT_EQ(dismissed.size(), 2);
    // Closing a sheet that is already closed reports nothing, so the count stays at 2: one from
    // Escape and one from the host's close.
    shell->setTitleSheetShown(false);
    EXPECT_EQ(dismissed.size(), 2);
}

TEST(SessionHeaderShell, SnapshotsLightAndDark)
{
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // A new fixture for each scheme, because the labels of the first one went to the first
        // shell.
        ShellFixture f;
        auto shell = f.make(true, headerActivity(SessionActivity::State::idle));
        // Set on this shell rather than for the whole application, and before grab(), so the
        // picture is painted in the wanted scheme.
        Appearance::setSchemeOverride(shell.get(), scheme);
        const QImage image = shell->grab().toImage();
        EXPECT_FALSE(image.isNull());
        image.save(headerSnapshotDir() + QStringLiteral("/session-header-%1.png")
                                             .arg(scheme == ColorScheme::dark ? QStringLiteral("dark")
                                                                              : QStringLiteral("light")));
    }
}

TEST(SessionSurfaceMenu, FaceItemsAndPicks)
{
    using S = SessionWorkspaceSurface;
    // The face is the button's own text and the items are the menu's. They are independent: in the
    // second case the face says Terminal though the menu offers only Chat, because the current
    // surface is shown even where it may not be chosen. Both conversation and bubbles have the
    // face Chat.
    struct Case {
        S surface;
        bool allowsTerminal;
        QString face;
        QStringList items;
    };
    const QList<Case> cases{
        {S::conversation, false, QStringLiteral("Chat"), {QStringLiteral("Chat")}},
        {S::terminal, false, QStringLiteral("Terminal"), {QStringLiteral("Chat")}},
        {S::bubbles, true, QStringLiteral("Chat"), {QStringLiteral("Chat"), QStringLiteral("Terminal")}},
        {S::terminal, true, QStringLiteral("Terminal"), {QStringLiteral("Chat"), QStringLiteral("Terminal")}},
    };
    for (const Case& c : cases) {
        SessionSurfaceMenu menu(c.surface, c.allowsTerminal);
        EXPECT_EQ(menu.objectName(), QStringLiteral("session-surface-menu"));
        EXPECT_EQ(menu.text(), c.face);
        EXPECT_EQ(menu.accessibleName(), QStringLiteral("Session surface: ") + c.face);
        EXPECT_EQ(menu.accessibleDescription(), QStringLiteral("Choose Chat or Terminal"));
        EXPECT_GE(menu.minimumHeight(), 44);
        QStringList items;
        for (QAction* a : menu.surfaceMenu()->actions()) items.append(a->text());
        EXPECT_EQ(items, c.items);
    }
    // Picking the current surface still reports it; "Chat" is the conversation.
    SessionSurfaceMenu menu(S::bubbles, true);
    // The menu starts on bubbles, whose face is Chat already. Both presses of Chat are reported,
    // and as conversation, not as the bubbles it began with.
    QSignalSpy picked(&menu, &SessionSurfaceMenu::selected);
    menu.surfaceMenu()->actions().at(0)->trigger();
    menu.surfaceMenu()->actions().at(0)->trigger();
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[0][0].value<S>(), S::conversation);
    menu.setSurface(S::terminal);
    // The actions are fetched again after setSurface, so the test holds no action from before the
    // change. Terminal is now the current surface, and picking it is reported too.
    menu.surfaceMenu()->actions().at(1)->trigger();
    EXPECT_EQ(picked[2][0].value<S>(), S::terminal);
}

// The constructor takes the phase, Reduce Motion, the animated flag, the layer flag, the tint and
// the clock; each block tries one combination of the three flags. usesLayer() tells which drawing
// was chosen, and layerBuilds() how often its images were made.
TEST(TerminalCaretGlyph, DrawingChoiceAndLayerLifetime)
{
    ManualClock clock;
    // Stands 300 ms past 1,200,000 ms. The animated block passes phase 0 and still expects a tilt
    // of 7, the value the text drawing has at phase 0.3, so its pose must come from this clock and
    // not from the argument.
    clock.setNow(QDateTime::fromMSecsSinceEpoch(1'200'000 + 300, QTimeZone::utc()));
    const QColor tint(QStringLiteral("#1F6FE0"));
    {
        // Reduce Motion: the text drawing at rest whatever the flags.
        TerminalCaretGlyph glyph(0.3, true, true, true, tint, &clock);
        glyph.show();
        EXPECT_FALSE(glyph.usesLayer());
        // A default-made pose is the resting one. The phase 0.3 passed in would give a tilt of 7,
        // so equality shows that Reduce Motion overrides it.
        EXPECT_EQ(glyph.currentPose(), TerminalCaretPose());
        EXPECT_FALSE(glyph.isMoving());
        EXPECT_EQ(glyph.size(), QSize(28, 22));
        EXPECT_TRUE(glyph.testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    {
        // Text drawing posed from the phase.
        TerminalCaretGlyph glyph(0.3, false, false, false, tint, &clock);
        glyph.show();
        EXPECT_FALSE(glyph.usesLayer());
        EXPECT_NEAR(glyph.currentPose().tilt, 7, 1e-9);
        // The text drawing takes its pose straight from the phase: lifted by 1.5 at 0.9 and
        // upright again at 0.6, with the clock unchanged.
        glyph.setPhase(0.9);
        EXPECT_NEAR(glyph.currentPose().lift, -1.5, 1e-9);
        glyph.setPhase(0.6);
        EXPECT_NEAR(glyph.currentPose().tilt, 0, 1e-9);
        // The text drawing never builds layer images, so the count tells the two drawings apart.
        EXPECT_EQ(glyph.layerBuilds(), 0);
    }
    {
        // Animated without the layer flag: the layer drawing, moving from the wall clock.
        TerminalCaretGlyph glyph(0, false, true, false, tint, &clock);
        glyph.show();
        EXPECT_TRUE(glyph.usesLayer());
        EXPECT_TRUE(glyph.isMoving());
        EXPECT_NEAR(glyph.currentPose().tilt, 7, 1e-9);
    }
    {
        // The layer flag without motion: still, at rest.
        TerminalCaretGlyph glyph(0.3, false, false, true, tint, &clock);
        glyph.show();
        (void)glyph.grab();
        EXPECT_TRUE(glyph.usesLayer());
        EXPECT_FALSE(glyph.isMoving());
        EXPECT_EQ(glyph.currentPose(), TerminalCaretPose());
        // grab() paints at once, so the count can be read without waiting for the event loop;
        // showing and grabbing together built the images once.
        EXPECT_EQ(glyph.layerBuilds(), 1);
        // The identity joins the dark flag and the tint with its alpha, here
        // caret-false-#ff1f6fe0. A change in either part calls for new images, as the steps below
        // show.
        EXPECT_EQ(glyph.identity(), QStringLiteral("caret-false-") + tint.name(QColor::HexArgb));

        // Flipping the motion keeps the same images.
        for (int i = 0; i < 4; ++i) {
            // Goes on, off, on, off and so ends still; motion is not part of the identity, so no
            // turn builds anything.
            glyph.setAnimated(i % 2 == 0);
            (void)glyph.grab();
        }
        EXPECT_EQ(glyph.layerBuilds(), 1);
        // A dark appearance rebuilds them in the dark identity.
        Appearance::setSchemeOverride(&glyph, ColorScheme::dark);
        (void)glyph.grab();
        EXPECT_EQ(glyph.layerBuilds(), 2);
        EXPECT_TRUE(glyph.identity().startsWith(QStringLiteral("caret-true-")));
        glyph.setTint(Qt::red);
        (void)glyph.grab();
        // The third build: the first images, the dark ones, and now the new tint.
        EXPECT_EQ(glyph.layerBuilds(), 3);
        // Off screen it keeps nothing moving and builds again when back.
        glyph.setAnimated(true);
        EXPECT_TRUE(glyph.isMoving());
        // Hiding stops the motion and lets the images go, though the animated flag stays on. That
        // is why the next paint builds a fourth time with the identity unchanged.
        glyph.hide();
        EXPECT_FALSE(glyph.isMoving());
        glyph.show();
        (void)glyph.grab();
        EXPECT_EQ(glyph.layerBuilds(), 4);
    }
}

TEST(TitleSheetType, RowAndHeaderLooks)
{
    QWidget row;
    auto* h = new QHBoxLayout(&row);
    auto* text = new QLabel(QStringLiteral("Short"), &row);
    h->addWidget(text);
    // Applied to the finished row, since it works on the existing widget: it sets the margins of
    // its layout, the font and the least height.
    TitleSheetType::titleSheetRow(&row);
    row.show();
    EXPECT_EQ(row.height(), 44);
    EXPECT_EQ(h->contentsMargins().left(), 14);
    EXPECT_EQ(h->contentsMargins().right(), 14);
    EXPECT_EQ(row.font().pixelSize(), TitleSheetType::row().pixelSize());
    // A wrapping row grows past 44.
    text->setWordWrap(true);
    // Splitting on an empty string gives single letters, and joining them with spaces leaves
    // places to break. Forty letters in one word would have none.
    text->setText(QString(40, QLatin1Char('w')).split(QString()).join(QLatin1Char(' ')));
    // With margins of 14 on both sides this leaves 92 for the text, too little for the forty
    // letters on one line.
    row.setFixedWidth(120);
    row.adjustSize();
    EXPECT_GT(row.sizeHint().height(), 44);

    QLabel header(QStringLiteral("Session information"));
    TitleSheetType::titleSheetHeader(&header);
    // The label's text itself is changed to capitals, so text() no longer returns what was passed
    // in.
    EXPECT_EQ(header.text(), QStringLiteral("SESSION INFORMATION"));
    EXPECT_EQ(header.font(), TitleSheetType::header());
    EXPECT_TRUE(header.property("accessibleHeading").toBool());
}

} // namespace
