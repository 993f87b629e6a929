// What a screen reader gets of a terminal: a named "terminal" whose text is
// the shown screen, the caret as its cursor, and an announcement of each
// change while an assistive technology listens.
#include "TolvaneKit/components/terminal/TerminalAccessible.h"
#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneKit/core/Clock.h"

#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <limits>

namespace tolvane {
namespace {

// One recorded event. The position is where the text changed or where the caret went; a caret move
// leaves both strings empty.
struct Announced {
    QAccessible::Event type;
    int position;
    QString removed;
    QString inserted;
};

// The recorder is a free function without access to the fixture, so events go into one list shared
// by the tests. It has to be emptied between them, which listen() and TearDown do.
QList<Announced>& announced()
{
    static QList<Announced> events;
    return events;
}

// The type is checked before each cast, since the event's class follows from it. Other event types
// are dropped.
void recordUpdate(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::TextUpdated) {
        auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
        announced().append({event->type(), update->changePosition(), update->textRemoved(), update->textInserted()});
    } else if (event->type() == QAccessible::TextCaretMoved) {
        announced().append({event->type(), static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(), {}, {}});
    }
}

class TerminalAccessibleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no practical limit on the paint slice, a frame is drawn in one go instead of over
        // several turns of the event loop.
        view.setPaintSliceNs(std::numeric_limits<qint64>::max());
        // Sized for the emulator's 40 columns and 6 rows. The 2 spare pixels make up for the cut
        // to whole pixels: a cell width of 7.83 would give 313.2, cut to 313, and the last column
        // would not fit.
        view.setFixedSize(QSize(int(view.cellSize().width() * 40) + 2, int(view.cellSize().height() * 6) + 2));
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        emulator.waitForIdle();
        clock.advance(100);
    }
    void TearDown() override
    {
        // The announcer outlives the fixture, so it is reset here, and before the list is cleared
        // so that nothing is recorded afterwards.
        TerminalAccessibility::setAnnouncer({});
        announced().clear();
    }

    // The order matters: the emulator must finish parsing before the clock moves on and lets the
    // view take the frame, and the frame must be drawn before the final repaint, which runs at
    // once. The turn limit keeps a paint that never finishes from hanging the test.
    void feed(const QByteArray& bytes)
    {
        emulator.feed(bytes);
        emulator.waitForIdle();
        clock.advance(TerminalView::frameIntervalMs);
        for (int turn = 0; turn < 10'000 && view.isPainting(); ++turn) QCoreApplication::processEvents();
        view.repaint();
    }

    void listen()
    {
        TerminalAccessibility::setAnnouncer(recordUpdate);
        announced().clear();
    }

    ManualClock clock;
    TerminalEmulator emulator{6, 40};
    // Declared after the clock and the emulator it points to, so it is destroyed before them.
    TerminalView view{&emulator, &clock};

};

TEST_F(TerminalAccessibleTest, ExposesTheShownScreenAsText)
{
    feed("first line   \r\n\x1b[1mbold\x1b[0m and wide \xe7\x95\x8c!\r\n$ ");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Terminal);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Terminal"));
    EXPECT_TRUE(iface->state().focusable);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);

    // Blanks after "first line", the bold sequences and the empty rows below are absent, but the
    // space after the prompt stays because the caret stands behind it.
    const QString screen = QStringLiteral("first line\nbold and wide \u754C!\n$ ");
    EXPECT_EQ(text->text(0, text->characterCount()), screen);
    EXPECT_EQ(text->characterCount(), screen.size());
    EXPECT_EQ(text->cursorPosition(), screen.size()) << "the caret after the prompt";
    EXPECT_EQ(iface->text(QAccessible::Value), screen);
    // The character after the wide one starts two cells later.
    const int bang = int(screen.indexOf(QLatin1Char('!')));
    const QRect wide = text->characterRect(bang - 1);
    // The tolerance of one pixel covers whole-pixel rects laid over fractional cell widths.
    EXPECT_NEAR(text->characterRect(bang).left() - wide.left(), 2 * view.cellSize().width(), 1.0);
    EXPECT_EQ(text->offsetAtPoint(text->characterRect(bang).center()), bang);

    view.setAccessibleName(QStringLiteral("Terminal: build"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Terminal: build"));
}

TEST_F(TerminalAccessibleTest, ScrolledBackItReadsTheScrollback)
{
    QByteArray lines;
    for (int i = 1; i <= 12; ++i) lines += "line " + QByteArray::number(i) + "\r\n";
    feed(lines);
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&view)->textInterface();
    EXPECT_TRUE(text->text(0, -1).startsWith(QStringLiteral("line 8\n")));
    view.scrollUp(3);
    view.repaint();
    EXPECT_TRUE(text->text(0, -1).startsWith(QStringLiteral("line 5\nline 6\n"))) << text->text(0, -1).toStdString();
}

TEST_F(TerminalAccessibleTest, AnnouncesWhatChangedWhileAScreenReaderListens)
{
    listen();
    feed("$ ");
    // Drops the events of the prompt itself, so the first one recorded next belongs to the
    // command's output.
    announced().clear();
    feed("ls\r\nREADME.md\r\n$ ");
    ASSERT_FALSE(announced().isEmpty());
    const Announced& update = announced().first();
    EXPECT_EQ(update.type, QAccessible::TextUpdated);
    EXPECT_EQ(update.inserted.trimmed(), QStringLiteral("ls\nREADME.md\n$"));
    EXPECT_EQ(update.position, 2) << "only the changed span, after the unchanged prompt";
    EXPECT_EQ(announced().last().type, QAccessible::TextCaretMoved);
    // The caret ends at 17: 5 characters for the first line with its break, 10 for the second and
    // 2 for the new prompt.
    EXPECT_EQ(announced().last().position, int(QStringLiteral("$ ls\nREADME.md\n$ ").size()));

    announced().clear();
    view.repaint();
    EXPECT_TRUE(announced().isEmpty()) << "a repaint that changes nothing says nothing";
}

} // namespace
} // namespace tolvane
