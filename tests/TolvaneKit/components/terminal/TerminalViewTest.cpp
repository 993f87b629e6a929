// The terminal view: frame pacing on the clock, partial repaint, pointer
// rules with and without program mouse reporting, the wheel, keys, and the
// edit menu with its clipboard sentences.
#include "TolvaneKit/components/terminal/TerminalEditMenu.h"
#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/platform/URLOpener.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <limits>

namespace tolvane {
namespace {

class TerminalViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each frame is drawn in one go however slow the machine (a sanitized
        // build, a loaded one), so no take waits for a frame still being drawn
        // and the pacing stays at one frame per 16 ms. The test of slicing
        // sets its own slice.
        view.setPaintSliceNs(std::numeric_limits<qint64>::max());
        view.setFixedSize(QSize(int(view.cellSize().width() * 80) + 2, int(view.cellSize().height() * 24) + 2));
        view.show();
        emulator.waitForIdle();
        ASSERT_EQ(view.rows(), 24) << view.height() << " / " << view.cellSize().height();
        clock.advance(100);
    }

    /// Feeds output and lets the view take and paint the frame.
    void feed(const QByteArray& bytes)
    {
        emulator.feed(bytes);
        emulator.waitForIdle();
        clock.advance(TerminalView::frameIntervalMs);
        finishPainting(view);
    }

    /// Turns of the event loop until the view drew every row of its frame.
    static void finishPainting(TerminalView& target)
    {
        for (int turn = 0; turn < 10'000 && target.isPainting(); ++turn) QCoreApplication::processEvents();
        ASSERT_FALSE(target.isPainting());
    }

    /// `count` lines, each with a background colour of its own in its first cells.
    static QByteArray colouredLines(int first, int count)
    {
        QByteArray out;
        for (int i = first; i < first + count; ++i)
            out += "\x1b[4" + QByteArray::number(i % 8) + "m   \x1b[0m line " + QByteArray::number(i) + "\r\n";
        return out;
    }

    QPointF cellCentre(int column, int row) const
    {
        return QPointF((column + 0.5) * view.cellSize().width(), (row + 0.5) * view.cellSize().height());
    }

    void mouse(QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view.mapToGlobal(at), button, held, modifiers);
        event.setTimestamp(m_time);
        QApplication::sendEvent(&view, &event);
    }
    /// A separate click later in time (no double click with the last one).
    void later() { m_time += 5000; }

    void wheel(QPoint angle, QPoint pixels = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at = cellCentre(10, 5);
        QWheelEvent event(at, view.mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &event);
    }

    void key(int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&view, &event);
    }

    QByteArray sent()
    {
        emulator.waitForIdle();
        QByteArray all;
        for (const QList<QVariant>& args : output) all += args.at(0).toByteArray();
        output.clear();
        return all;
    }

    ManualClock clock;
    TerminalEmulator emulator{24, 80};
    TerminalView view{&emulator, &clock};
    QSignalSpy output{&emulator, &TerminalEmulator::output};
    ulong m_time = 10'000;
};

TEST_F(TerminalViewTest, TakesTheNewestFrameAtMostEvery16Milliseconds)
{
    ASSERT_EQ(view.rows(), 24);
    ASSERT_EQ(view.columns(), 80);
    const int takes = view.frameTakes();
    emulator.feed("one");
    emulator.waitForIdle();
    EXPECT_EQ(view.frameTakes(), takes + 1) << "16 ms passed since the last take: taken at once";

    emulator.feed(" two");
    emulator.waitForIdle();
    emulator.feed(" three");
    emulator.waitForIdle();
    EXPECT_EQ(view.frameTakes(), takes + 1);
    clock.advance(15);
    EXPECT_EQ(view.frameTakes(), takes + 1);
    clock.advance(1);
    EXPECT_EQ(view.frameTakes(), takes + 2) << "one take for both chunks";
    EXPECT_EQ(view.shownFrame()->lines[0]->text(), "one two three");
}

// A view that goes with a take still deferred ends that wait with it, rather
// than leaving a sleeper behind for a timer a closing application never fires.
TEST_F(TerminalViewTest, AViewThatGoesEndsItsDeferredTake)
{
    TerminalEmulator shown{24, 80};
    auto gone = std::make_unique<TerminalView>(&shown, &clock);
    shown.feed("one");
    shown.waitForIdle();
    const int before = clock.pendingSleepers();
    shown.feed(" two");
    shown.waitForIdle();
    ASSERT_EQ(clock.pendingSleepers(), before + 1) << "the second take waits for the rest of its interval";
    gone.reset();
    EXPECT_EQ(clock.pendingSleepers(), before);
    clock.advance(TerminalView::frameIntervalMs); // nothing of the view is left to run
}

TEST_F(TerminalViewTest, RepaintsOnlyTheRowsThatChanged)
{
    feed("\x1b[6;1Hrow five");
    feed("!");
    EXPECT_EQ(view.lastRepaintedRows(), 1);
    feed("\x1b[41m  \x1b[0m\x1b[1;1H");
    EXPECT_EQ(view.lastRepaintedRows(), 2) << "the changed row and the row the cursor moved to";
    const QImage& image = view.backingImage();
    const QPointF inRed = cellCentre(10, 5) * image.devicePixelRatio();
    EXPECT_EQ(image.pixelColor(inRed.toPoint()), view.resolve(TerminalColor::indexed(1), false));
    const QPointF blank = cellCentre(40, 12) * image.devicePixelRatio();
    EXPECT_EQ(image.pixelColor(blank.toPoint()), TerminalView::defaultBackground);
    EXPECT_EQ(TerminalView::defaultBackground, QColor(26, 26, 31)) << "rgb(0.1, 0.1, 0.12) in 8-bit components";
}

TEST_F(TerminalViewTest, PaintsALargeChangeInSlicesAndTakesTheNextFrameAfterIt)
{
    view.setPaintSliceNs(0); // one row per turn of the event loop
    const int takes = view.frameTakes();
    emulator.feed(colouredLines(0, 23));
    emulator.waitForIdle();
    EXPECT_EQ(view.frameTakes(), takes + 1);
    EXPECT_TRUE(view.isPainting()) << "one row drawn, the others wait for the next turns";
    const qint64 drawnAtOnce = view.rowsPainted();

    // Newer output meanwhile: not taken while the frame is being drawn,
    // however much time passes.
    emulator.feed("more");
    emulator.waitForIdle();
    clock.advance(TerminalView::frameIntervalMs * 3);
    EXPECT_EQ(view.frameTakes(), takes + 1);

    for (int turn = 0; turn < 100 && view.rowsPainted() == drawnAtOnce; ++turn) QCoreApplication::processEvents();
    EXPECT_GT(view.rowsPainted(), drawnAtOnce) << "the next turns draw more rows";
    EXPECT_TRUE(view.isPainting());
    finishPainting(view);
    EXPECT_EQ(view.frameTakes(), takes + 2) << "the newest frame follows once the last one is drawn";
    finishPainting(view);
    EXPECT_EQ(view.shownFrame()->lines[23]->text(), "more");
    const QImage& image = view.backingImage();
    for (int row = 0; row < 23; ++row) {
        const QPointF inColour = cellCentre(1, row) * image.devicePixelRatio();
        EXPECT_EQ(image.pixelColor(inColour.toPoint()), view.resolve(TerminalColor::indexed(std::uint8_t(row % 8)), false))
            << "row " << row;
    }
}

TEST_F(TerminalViewTest, ScrolledOutputMovesThePaintedRowsAndLooksLikeAFullRepaint)
{
    // The picture a view that draws the current screen from scratch makes.
    int titles = 0;
    const auto freshPicture = [&] {
        TerminalView fresh(&emulator, &clock);
        fresh.setFixedSize(view.size());
        fresh.show();
        // A new frame with the same lines: the fresh view draws all of them.
        emulator.feed("\x1b]0;t" + QByteArray::number(++titles) + "\x07");
        emulator.waitForIdle();
        clock.advance(TerminalView::frameIntervalMs);
        finishPainting(fresh);
        finishPainting(view);
        EXPECT_EQ(fresh.shownFrame()->lines, view.shownFrame()->lines);
        EXPECT_EQ(fresh.lastMovedRows(), 0);
        return fresh.backingImage();
    };

    feed(colouredLines(0, 23));
    feed(colouredLines(23, 3)); // scrolls up by three rows
    EXPECT_GE(view.lastMovedRows(), 19);
    EXPECT_LE(view.lastRepaintedRows(), 5) << "the new rows and the cursor's rows";
    EXPECT_TRUE(freshPicture() == view.backingImage());

    // Scrolled down (reverse index at the top) as well.
    feed("\x1b[1;1H\x1bM\x1bMtop");
    EXPECT_GE(view.lastMovedRows(), 19);
    EXPECT_LE(view.lastRepaintedRows(), 4);
    EXPECT_TRUE(freshPicture() == view.backingImage());

    // A scroll region below a fixed first row.
    feed("\x1b[2;24r\x1b[24;1H" + colouredLines(40, 4) + "\x1b[r");
    EXPECT_GE(view.lastMovedRows(), 15);
    EXPECT_TRUE(freshPicture() == view.backingImage());
}

TEST_F(TerminalViewTest, TheWindowShowsThePaintedImagePixelForPixel)
{
    // What reaches the window is the view's image as it is, cell for cell:
    // coloured text, backgrounds and the blank rows below, once the cursor
    // is hidden (it is drawn over the image).
    feed("\x1b[?25l" + colouredLines(0, 20) + "\x1b[1;31;44mbold on blue\x1b[0m plain");
    finishPainting(view);
    const QImage& painted = view.backingImage();
    const QImage shown = view.grab().toImage().convertToFormat(painted.format());
    ASSERT_EQ(shown.size(), painted.size());
    EXPECT_TRUE(shown == painted);
    // And the text is there: a cell of the coloured rows differs from the background.
    const QPointF inColour = cellCentre(1, 3) * painted.devicePixelRatio();
    EXPECT_NE(shown.pixelColor(inColour.toPoint()), TerminalView::defaultBackground);
}

TEST_F(TerminalViewTest, TheImageKeepsTheBackgroundsOpacityAndColoursWhateverItsFormat)
{
    // An opaque background is drawn into an image without an alpha channel
    // (the format of an opaque window), a translucent one into an image that
    // keeps it: either way blank cells, coloured cells and text show as the
    // colours say.
    struct Case {
        QColor background;
    };
    const std::vector<Case> cases = {{QColor(26, 26, 31)}, {QColor(40, 80, 120, 128)}, {QColor(0, 0, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background.name(QColor::HexArgb).toStdString());
        view.setColors(c.background, Qt::white);
        feed("\x1b[2J\x1b[H\x1b[42m  \x1b[0m text");
        const QImage& image = view.backingImage();
        EXPECT_EQ(image.hasAlphaChannel(), c.background.alpha() != 255);
        const QColor blank = image.pixelColor((cellCentre(40, 10) * image.devicePixelRatio()).toPoint());
        EXPECT_EQ(blank.alpha(), c.background.alpha());
        if (c.background.alpha() > 0) {
            EXPECT_NEAR(blank.red(), c.background.red(), 2);
            EXPECT_NEAR(blank.green(), c.background.green(), 2);
            EXPECT_NEAR(blank.blue(), c.background.blue(), 2);
        }
        const QColor green = image.pixelColor((cellCentre(0, 0) * image.devicePixelRatio()).toPoint());
        EXPECT_EQ(green, view.resolve(TerminalColor::indexed(2), false));
        // Somewhere in the cells of "text" a pixel is lit by a glyph.
        bool lit = false;
        const qreal ratio = image.devicePixelRatio();
        for (int y = 0; y < int(view.cellSize().height() * ratio) && !lit; ++y)
            for (int x = int(3 * view.cellSize().width() * ratio); x < int(7 * view.cellSize().width() * ratio); ++x)
                if (image.pixelColor(x, y) != blank) {
                    lit = true;
                    break;
                }
        EXPECT_TRUE(lit);
    }
}

TEST_F(TerminalViewTest, WithoutMouseReportingADragSelectsAndTheWheelScrollsBack)
{
    QByteArray lines;
    for (int i = 0; i < 60; ++i) lines += "line " + QByteArray::number(i) + "\r\n";
    feed(lines);
    mouse(QEvent::MouseButtonPress, cellCentre(0, 0));
    mouse(QEvent::MouseMove, cellCentre(3, 1));
    mouse(QEvent::MouseButtonRelease, cellCentre(3, 1));
    EXPECT_EQ(view.selectedText(), "line 37\nline");
    EXPECT_TRUE(sent().isEmpty());

    wheel(QPoint(0, 120));
    EXPECT_GT(view.scrollOffset(), 0);
    const int offset = view.scrollOffset();
    EXPECT_EQ(view.firstVisibleLine(), 37 - offset);
    EXPECT_TRUE(sent().isEmpty());

    // A selection across the scrollback.
    later();
    mouse(QEvent::MouseButtonPress, cellCentre(0, 0));
    mouse(QEvent::MouseMove, cellCentre(6, 0));
    mouse(QEvent::MouseButtonRelease, cellCentre(6, 0));
    EXPECT_EQ(view.selectedText(), QStringLiteral("line %1").arg(37 - offset));
}

TEST_F(TerminalViewTest, WithMouseReportingAClickReachesTheProgramAndADragSelects)
{
    feed("hello world\x1b[?1000h");
    ASSERT_TRUE(view.mouseReportingActive());
    const QPointF down = cellCentre(2, 0);
    mouse(QEvent::MouseButtonPress, down);
    mouse(QEvent::MouseMove, down + QPointF(3.9, 0));
    EXPECT_TRUE(sent().isEmpty()) << "the press is held back";
    mouse(QEvent::MouseButtonRelease, down + QPointF(3.9, 0));
    const char releaseColumn = char(33 + view.cellAt(down + QPointF(3.9, 0)).x());
    EXPECT_EQ(sent(), QByteArray("\x1b[M" " #!" "\x1b[M" "#") + releaseColumn + "!") << "press replayed, then release";
    EXPECT_FALSE(view.hasActiveSelection());

    later();
    mouse(QEvent::MouseButtonPress, cellCentre(0, 0));
    mouse(QEvent::MouseMove, cellCentre(0, 0) + QPointF(4, 0));
    mouse(QEvent::MouseMove, cellCentre(4, 0));
    mouse(QEvent::MouseButtonRelease, cellCentre(4, 0));
    EXPECT_TRUE(sent().isEmpty()) << "a drag of 4 px or more is a local selection";
    EXPECT_EQ(view.selectedText(), "hello");

    // Double click: a word, even with reporting on.
    later();
    mouse(QEvent::MouseButtonPress, cellCentre(8, 0));
    mouse(QEvent::MouseButtonRelease, cellCentre(8, 0));
    mouse(QEvent::MouseButtonDblClick, cellCentre(8, 0));
    mouse(QEvent::MouseButtonRelease, cellCentre(8, 0));
    EXPECT_EQ(view.selectedText(), "world");
    sent();

    // Shift is never reported: Shift-drag selects through the base rules.
    later();
    mouse(QEvent::MouseButtonPress, cellCentre(0, 0), Qt::ShiftModifier);
    mouse(QEvent::MouseMove, cellCentre(1, 0), Qt::ShiftModifier);
    mouse(QEvent::MouseButtonRelease, cellCentre(1, 0), Qt::ShiftModifier);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(view.selectedText(), "he");
}

TEST_F(TerminalViewTest, TheWheelOnTheAlternateScreenGoesToTheProgram)
{
    QByteArray lines;
    for (int i = 0; i < 40; ++i) lines += "l\r\n";
    feed(lines + "\x1b[?1049h\x1b[?1000h");
    wheel(QPoint(0, 120));
    const QByteArray up("\x1b[M" "`+&"); // button 4 at column 10, row 5
    EXPECT_EQ(sent(), up + up + up) << "one notch of 100 points at 32 per step: 3 steps, 4 kept";
    wheel(QPoint(0, 0), QPoint(0, 28));
    EXPECT_EQ(sent(), up) << "28 points and the 4 kept make one more step";
    EXPECT_EQ(view.scrollOffset(), 0);

    wheel(QPoint(0, 120), {}, Qt::ShiftModifier);
    EXPECT_TRUE(sent().isEmpty()) << "Shift scrolls the scrollback instead";
    EXPECT_GT(view.scrollOffset(), 0);
}

TEST_F(TerminalViewTest, ReportingOnThePrimaryScreenScrollsTheScrollback)
{
    QByteArray lines;
    for (int i = 0; i < 40; ++i) lines += "l\r\n";
    feed(lines + "\x1b[?1000h");
    wheel(QPoint(0, 120));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_GT(view.scrollOffset(), 0);
    view.setAllowMouseReporting(false);
    EXPECT_FALSE(view.mouseReportingActive());
}

TEST_F(TerminalViewTest, KeysReachTheProgramAndEditKeysStayLocal)
{
    feed("text   \r\nmore\t");
    key(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    EXPECT_EQ(sent(), QByteArray("\x03")) << "Ctrl+C interrupts the program";
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(sent().isEmpty()) << "Ctrl+Shift+C with nothing selected is neither copied nor sent";

    key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(view.hasActiveSelection());
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "text\nmore") << "trailing blanks of each line removed";
    EXPECT_TRUE(sent().isEmpty());

    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(sent(), QByteArray("pasted"));
    key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(sent(), QByteArray("\x1b\x16")) << "with Alt it is no edit key";

    key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(sent(), QByteArray("\rx"));
    view.setReadOnly(true);
    key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(TerminalViewTest, TheEditMenuAndItsSentences)
{
    feed("copy me");
    std::unique_ptr<QMenu> menu(view.makeEditMenu(nullptr));
    EXPECT_EQ(menu->title(), "Terminal");
    QStringList titles;
    for (QAction* action : menu->actions()) titles << (action->isSeparator() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(titles, (QStringList{"Copy", "Paste", "Select All", "Clear selection", "|",
                                   "Drag to select. Double-click selects a word; triple-click selects a line."}));
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_TRUE(menu->actions()[2]->isEnabled());
    EXPECT_FALSE(menu->actions()[3]->isEnabled());
    EXPECT_FALSE(menu->actions()[5]->isEnabled());

    QStringList reports;
    view.onClipboardError = [&](const QString& message) { reports << message; };
    TerminalEditMenu::copy(&view, [&](const QString& m) { reports << m; });
    EXPECT_EQ(reports.value(0),
              "Nothing is selected. Drag to select. Double-click selects a word; triple-click selects a line.");

    auto* noText = new QMimeData;
    noText->setData(QStringLiteral("application/x-other"), "x");
    QGuiApplication::clipboard()->setMimeData(noText);
    TerminalEditMenu::paste(&view, [&](const QString& m) { reports << m; });
    EXPECT_EQ(reports.value(1), "Paste failed because the clipboard does not contain text.");
    EXPECT_TRUE(sent().isEmpty());

    // Files go to the attachment handler and are never called "not text".
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/shot.png"))});
    QGuiApplication::clipboard()->setMimeData(files);
    int handed = 0;
    view.onAttachmentPaste = [&](const QMimeData& data) { handed += int(data.urls().size()); };
    TerminalEditMenu::paste(&view, [&](const QString& m) { reports << m; });
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(reports.size(), 2);

    view.selectAll();
    menu.reset(view.makeEditMenu(nullptr));
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    EXPECT_TRUE(menu->actions()[3]->isEnabled());
    view.clearSelection();
    EXPECT_FALSE(view.hasActiveSelection());
}

class RecordingLinkOpener final : public URLOpener {
public:
    QList<QUrl> opened;

protected:
    bool openOutside(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
};

TEST_F(TerminalViewTest, CtrlClickOpensOnlyWebAndMailLinksAndHoverShowsTheAddress)
{
    RecordingLinkOpener opener;
    view.setLinkOpener(&opener);
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.com/docs?a=1", true},
        {"http://example.com", true},
        {"mailto:owner@example.com", true},
        {"HTTPS://EXAMPLE.COM/upper", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ssh://host", false},
        {"tolvane://session/x", false},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        opener.opened.clear();
        feed("\x1b[" + QByteArray::number(row + 1) + ";3H\x1b]8;;" + QByteArray(c.url) + "\x1b\\link\x1b]8;;\x1b\\ plain");
        // Hovering the link shows its address; the plain text after it none.
        QMouseEvent hover(QEvent::MouseMove, cellCentre(4, row), view.mapToGlobal(cellCentre(4, row)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &hover);
        EXPECT_EQ(view.hoveredLink(), QString::fromUtf8(c.url));
        EXPECT_TRUE(view.toolTip().startsWith(QString::fromUtf8(c.url)));
        QMouseEvent away(QEvent::MouseMove, cellCentre(9, row), view.mapToGlobal(cellCentre(9, row)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &away);
        EXPECT_TRUE(view.hoveredLink().isEmpty());
        EXPECT_TRUE(view.toolTip().isEmpty());

        // A plain click opens nothing; Ctrl+click opens an allowed link once.
        later();
        mouse(QEvent::MouseButtonPress, cellCentre(3, row));
        mouse(QEvent::MouseButtonRelease, cellCentre(3, row));
        EXPECT_TRUE(opener.opened.isEmpty());
        later();
        mouse(QEvent::MouseButtonPress, cellCentre(5, row), Qt::ControlModifier);
        mouse(QEvent::MouseButtonRelease, cellCentre(5, row), Qt::ControlModifier);
        EXPECT_EQ(opener.opened.size(), c.opens ? 1 : 0);
        if (c.opens && !opener.opened.isEmpty()) {
            EXPECT_EQ(opener.opened.first(), QUrl(QString::fromUtf8(c.url)));
        }
        // Ctrl+click beside the link opens nothing.
        later();
        mouse(QEvent::MouseButtonPress, cellCentre(9, row), Qt::ControlModifier);
        mouse(QEvent::MouseButtonRelease, cellCentre(9, row), Qt::ControlModifier);
        EXPECT_EQ(opener.opened.size(), c.opens ? 1 : 0);
        ++row;
    }

    // With mouse reporting on, a Ctrl+click on a link opens it and the program sees no click.
    feed("\x1b[?1000h");
    sent();
    opener.opened.clear();
    later();
    mouse(QEvent::MouseButtonPress, cellCentre(4, 0), Qt::ControlModifier);
    mouse(QEvent::MouseButtonRelease, cellCentre(4, 0), Qt::ControlModifier);
    EXPECT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(sent(), QByteArray());
}

TEST_F(TerminalViewTest, CombiningMarksAreDrawnInTheirLettersCell)
{
    // Row 0 has the letter with an accent, row 1 the bare letter; the cells
    // after it must look the same on both rows, the letter's cell not.
    feed("e\xcc\x81X|\r\neX|");
    const QImage image = view.grab().toImage();
    const auto cellImage = [&](int column, int row) {
        const qreal ratio = image.devicePixelRatio();
        return image.copy(QRectF(column * view.cellSize().width() * ratio, row * view.cellSize().height() * ratio,
                                 view.cellSize().width() * ratio, view.cellSize().height() * ratio)
                              .toRect());
    };
    EXPECT_NE(cellImage(0, 0), cellImage(0, 1)) << "the accent is drawn";
    EXPECT_EQ(cellImage(1, 0), cellImage(1, 1)) << "the next letter stays in its own cell";
    EXPECT_EQ(cellImage(2, 0), cellImage(2, 1));
}

TEST_F(TerminalViewTest, TheSelectionHintSitsInTheBottomRightCorner)
{
    EXPECT_FALSE(view.selectionHintLabel());
    view.setSelectionHintVisible(true);
    QLabel* hint = view.selectionHintLabel();
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), TerminalEditMenu::selectionHint());
    EXPECT_EQ(hint->geometry().right(), view.width() - 8 - 1);
    EXPECT_EQ(hint->geometry().bottom(), view.height() - 8 - 1);
    EXPECT_TRUE(hint->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(TerminalEditMenuRules, CopyTrimsTrailingBlanksOfEveryLine)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a   \nb\t", "a\nb"},
        {"   \nx", "\nx"},
        {"x  \r\ny", "x\r\ny"},
        {"a b\tc", "a b\tc"},
        {"end \t ", "end"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TerminalEditMenu::trimTrailingBlanks(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(TerminalEditMenu::selectionHint(),
              QStringLiteral("Shift-drag selects \u00b7 Ctrl+Shift+C copy \u00b7 Ctrl+Shift+V paste"));
}

} // namespace
} // namespace tolvane
