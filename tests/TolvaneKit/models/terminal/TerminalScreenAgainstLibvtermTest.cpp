// The terminal's own screen grid against libvterm's screen layer, built here
// only as the reference: the same bytes (and resizes) go to both, and after
// each step every row of the screen, every line of the scrollback and the
// cursor must be what libvterm's cells make of them.
#include "TolvaneKit/models/terminal/TerminalScreen.h"
#include "TolvaneKit/models/terminal/TerminalVTermCells.h"

#include <gtest/gtest.h>

#include <vterm.h>

#include <deque>
#include <variant>

namespace tolvane {
namespace {

/// libvterm's parser, state and screen layer with a scrollback of its own,
/// as the terminal used them before it kept its own grid.
class ReferenceScreen {
public:
    // Builds the reference in the order libvterm needs: size and UTF-8 first, then the screen
    // layer and its callbacks, and a hard reset before any input is written.
    ReferenceScreen(int rows, int columns)
    {
        m_vt = vterm_new(rows, columns);
        vterm_set_utf8(m_vt, 1);
        m_screen = vterm_obtain_screen(m_vt);
        // libvterm keeps this pointer and hands it back as `user`, so the object must stay at one
        // address; that is why copying is deleted.
        vterm_screen_set_callbacks(m_screen, &kCallbacks, this);
        vterm_screen_set_damage_merge(m_screen, VTERM_DAMAGE_SCROLL);
        // Without this libvterm has no second buffer and ignores the switch, so text for the
        // alternate screen would land on the primary one.
        vterm_screen_enable_altscreen(m_screen, 1);
        vterm_screen_reset(m_screen, 1);
    }
    // The screen and state layers belong to the VTerm and go with it, so m_screen is not freed on
    // its own.
    ~ReferenceScreen() { vterm_free(m_vt); }
    ReferenceScreen(const ReferenceScreen&) = delete;
    ReferenceScreen& operator=(const ReferenceScreen&) = delete;

    void feed(const QByteArray& bytes)
    {
        vterm_input_write(m_vt, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        vterm_screen_flush_damage(m_screen);
        char drained[4096];
        // Replies to queries in the input pile up in libvterm's output buffer. They are not
        // compared, only read until nothing is left, so that the buffer cannot fill over a long
        // run.
        while (vterm_output_read(m_vt, drained, sizeof drained) > 0) {
        }
    }
    void resize(int rows, int columns)
    {
        // A size change can call pushLine or popLine before it returns, so the reference
        // scrollback may change here as well as in feed().
        vterm_set_size(m_vt, rows, columns);
        vterm_screen_flush_damage(m_screen);
    }
    int rows() const
    {
        int rows = 0;
        int columns = 0;
        vterm_get_size(m_vt, &rows, &columns);
        return rows;
    }
    int columns() const
    {
        int rows = 0;
        int columns = 0;
        vterm_get_size(m_vt, &rows, &columns);
        return columns;
    }
    // Reads a row cell by cell and compacts it with the same conversion pushLine uses, so screen
    // rows and scrollback lines can both go through lineDifference().
    std::shared_ptr<TerminalLine> row(int row) const
    {
        std::vector<VTermScreenCell> cells(static_cast<std::size_t>(columns()));
        for (int column = 0; column < columns(); ++column)
            vterm_screen_get_cell(m_screen, VTermPos{row, column}, &cells[static_cast<std::size_t>(column)]);
        return TerminalVTermCells::compactLine(cells.data(), columns());
    }
    VTermPos cursor() const
    {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(m_vt), &pos);
        return pos;
    }
    const std::deque<std::shared_ptr<TerminalLine>>& scrollback() const { return m_scrollback; }

private:
    // Called by libvterm when a line leaves the top of the screen. The cells are converted at
    // once, because libvterm reuses their memory after the call.
    static int pushLine(int columns, const VTermScreenCell* cells, void* user)
    {
        auto* self = static_cast<ReferenceScreen*>(user);
        self->m_scrollback.push_back(TerminalVTermCells::compactLine(cells, columns));
        // The oldest line goes once the default capacity is passed. The terminal's scrollback must
        // hold the same number of lines, or the size check in expectSame() fails on long output.
        if (self->m_scrollback.size() > static_cast<std::size_t>(TerminalScrollback::defaultCapacity))
            self->m_scrollback.pop_front();
        return 1;
    }
    // Called when a growing screen wants lines back. It gives the newest one and removes it, so a
    // line is never both on the screen and in the scrollback; 0 tells libvterm that there is none.
    static int popLine(int columns, VTermScreenCell* cells, void* user)
    {
        auto* self = static_cast<ReferenceScreen*>(user);
        if (self->m_scrollback.empty()) return 0;
        // This copy of the pointer keeps the line alive after pop_back(), since fillCells() still
        // reads it.
        const std::shared_ptr<TerminalLine> line = self->m_scrollback.back();
        self->m_scrollback.pop_back();
        VTermColor foreground;
        VTermColor background;
        vterm_state_get_default_colors(vterm_obtain_state(self->m_vt), &foreground, &background);
        // The flags are added to the colour type rather than replacing it, so cells without a
        // colour of their own come back as default-coloured and not as cells with a fixed colour
        // that happens to look the same.
        foreground.type = static_cast<uint8_t>(foreground.type | VTERM_COLOR_DEFAULT_FG);
        background.type = static_cast<uint8_t>(background.type | VTERM_COLOR_DEFAULT_BG);
        TerminalVTermCells::fillCells(*line, cells, columns, foreground, background);
        return 1;
    }
    // The entries are matched by position in libvterm's struct: six unused callbacks, which
    // libvterm skips when null, then the push and pop of scrollback lines.
    static constexpr VTermScreenCallbacks kCallbacks = {
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ReferenceScreen::pushLine, &ReferenceScreen::popLine,
    };

    VTerm* m_vt = nullptr;
    VTermScreen* m_screen = nullptr;
    std::deque<std::shared_ptr<TerminalLine>> m_scrollback;
};

/// Where two lines first differ, or empty when they are the same.
std::string lineDifference(const TerminalLine& expected, const TerminalLine& actual)
{
    // Lines may keep fewer cells than the screen is wide, so the walk covers the longer one and
    // reads a missing cell as 0.
    const std::size_t width = std::max(expected.cells.size(), actual.cells.size());
    for (std::size_t column = 0; column < width; ++column) {
        const char32_t want = column < expected.cells.size() ? expected.cells[column] : 0;
        const char32_t got = column < actual.cells.size() ? actual.cells[column] : 0;
        if (want != got)
            return "column " + std::to_string(column) + ": code point " + std::to_string(got) + ", libvterm " +
                   std::to_string(want);
        const int at = static_cast<int>(column);
        if (!(expected.styleAt(at) == actual.styleAt(at))) return "column " + std::to_string(column) + ": look differs";
        const std::u32string* wantMarks = expected.marksAt(at);
        const std::u32string* gotMarks = actual.marksAt(at);
        // No marks and an empty set of marks count as equal here; a difference in how they are
        // stored is left to the clusters check below.
        if ((wantMarks ? *wantMarks : std::u32string()) != (gotMarks ? *gotMarks : std::u32string()))
            return "column " + std::to_string(column) + ": combined code points differ";
    }
    // By now both lines look the same. These checks compare the stored form: a line keeping "a"
    // and one keeping "a" followed by a 0 cell pass the loop but differ here.
    if (expected.cells != actual.cells) return "kept cells differ";
    if (expected.runs != actual.runs) return "runs differ";
    if (expected.clusters != actual.clusters) return "clusters differ";
    if (expected.width != actual.width) return "width differs";
    return {};
}

struct Resize {
    int rows;
    int columns;
};
using Step = std::variant<QByteArray, Resize>;

// The steps of one case run in order on the same pair of screens, so colours, margins, modes and
// cursor position carry over from one step to the next.
struct Case {
    const char* name;
    int rows;
    int columns;
    std::vector<Step> steps;
};

/// Output of about `bytes` bytes as a busy program writes it: colours of every
/// kind, styles, cursor jumps, scroll regions, erases, wide and combined
/// characters.
QByteArray mixedProgramOutput(int bytes, int rows, int columns)
{
    QByteArray out;
    // A fixed seed makes the same bytes on every run, so a failing step number can be reproduced.
    // Changing the seed, the pieces or the order of the calls to next() changes all output after
    // that point.
    quint32 seed = 2024;
    const auto next = [&seed](int n) {
        // Unsigned arithmetic wraps by definition. The mask keeps the value non-negative before
        // the remainder, so the result lies in 0 to n - 1; n must be above zero.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7FFF) % n;
    };
    // Some pieces switch a mode that lasts, such as the alternate screen or wrapping off, so
    // everything after them is drawn in that mode until its opposite is picked.
    const QByteArray pieces[] = {"\x1b[0m", "\x1b[1;31m", "\x1b[7m", "\x1b[38;5;201m", "\x1b[48;2;9;80;200m",
                                 "\x1b[4;3;9m", "\x1b[K", "\x1b[1K", "\x1b[2@", "\x1b[3P", "\x1b[2X", "\x1b[L",
                                 "\x1b[M", "\t", "\xe6\x97\xa5", "e\xcc\x81", "\r\n", "\n", "\x1b[S", "\x1b[T",
                                 "\x1b[?1049h", "\x1b[?1049l", "\x1b[1\"q", "\x1b[0\"q", "\x1b[?2K", "\x1b[?7l",
                                 "\x1b[?7h"};
    // The size is checked before each addition, so the result can run slightly past `bytes`.
    while (out.size() < bytes) {
        const int what = next(40);
        // Of 40 values, 22 write up to 29 letters, 4 move the cursor, one sets a scroll region,
        // one clears it and the remaining 12 pick a piece, so plain text outweighs control
        // sequences.
        if (what < 22) {
            for (int i = next(30); i > 0; --i) out += char('a' + next(26));
        } else if (what < 26) {
            out += "\x1b[" + QByteArray::number(1 + next(rows)) + ";" + QByteArray::number(1 + next(columns)) + "H";
        } else if (what == 26) {
            const int top = 1 + next(rows);
            // The bottom never lies above the top or below the screen: with 7 rows and top 5,
            // next(3) adds 0 to 2 and gives 5 to 7.
            out += "\x1b[" + QByteArray::number(top) + ";" + QByteArray::number(top + next(rows - top + 1)) + "r";
        } else if (what == 27) {
            out += "\x1b[r";
        } else {
            out += pieces[next(static_cast<int>(std::size(pieces)))];
        }
    }
    return out;
}

// Cuts by byte count alone, so a chunk can end inside an escape sequence or a UTF-8 character, and
// both sides have to carry the unfinished part into the next step. The last chunk may be shorter;
// `chunk` must be positive or the loop would not end.
std::vector<Step> chunked(const QByteArray& bytes, int chunk)
{
    std::vector<Step> steps;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) steps.emplace_back(bytes.mid(at, chunk));
    return steps;
}

QByteArray numberedLines(int from, int to)
{
    QByteArray out;
    for (int i = from; i < to; ++i) out += "\x1b[3" + QByteArray::number(i % 8) + "mline " + QByteArray::number(i) + "\x1b[0m\r\n";
    return out;
}

std::vector<Case> cases()
{
    const QByteArray fill10 = numberedLines(0, 10);
    // The comparison runs after each step, so a case is split where a state in between matters.
    // Thirty lines on ten rows leave 21 in the scrollback, which gives the later, larger sizes
    // something to take back. A literal split as "\x1b" "c" is needed because the c would
    // otherwise be read as part of the hex escape.
    return {
        {"sixteen colours", 6, 40, {QByteArray("\x1b[31mred\x1b[42mgreen\x1b[0m \x1b[91;104mbright\x1b[39mfg\x1b[49mbg\x1b[37;40m edge\x1b[0m")}},
        {"256 colours", 6, 40, {QByteArray("\x1b[38;5;196mA\x1b[48;5;21mB\x1b[38;5;7mC\x1b[48;5;0mD\x1b[0m\x1b[38;5;255;48;5;16m E \x1b[0m")}},
        {"RGB colours", 6, 40, {QByteArray("\x1b[38;2;1;2;3mrgb\x1b[48;2;250;0;9mbg\x1b[38;2;0;0;0mblack\x1b[0m")}},
        {"styles", 6, 60, {QByteArray("\x1b[1mb\x1b[3mi\x1b[4mu\x1b[7mr\x1b[9ms\x1b[5mk\x1b[22;23;24;27;29;25mplain\x1b[21md\x1b[4m\x1b[24m\x1b[11mf\x1b[10m\x1b[0m"),
                           QByteArray("\r\n\x1b[1;7m   \x1b[0m  \x1b[4m  \x1b[0m")}},
        {"wide characters", 4, 12, {QByteArray("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e wide"), QByteArray("\x1b[1;2Hx"),
                                    QByteArray("\x1b[2;11H\xe4\xb8\xad\xe6\x96\x87"), QByteArray("\x1b[3;12H\xe4\xb8\xad"),
                                    QByteArray("\x1b[1;1H\x1b[2@"), QByteArray("\x1b[2;1H\x1b[1P")}},
        {"combining characters", 4, 30, {QByteArray("e\xcc\x81 a\xcc\x88\xcc\xa3 x\xcc\x81\xcc\x82\xcc\x83\xcc\x84\xcc\x85\xcc\x86\xcc\x87 "),
                                         QByteArray("\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9 \xf0\x9f\x87\xab\xf0\x9f\x87\xb7 \xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd"),
                                         QByteArray("\x1b[1;1Hz\x1b[1;3H\x1b[2P"), QByteArray("\x1b[1;1H\x1b[3@")}},
        {"scroll regions", 10, 20, {fill10, QByteArray("\x1b[3;7r\x1b[7;1H\n\n\nX\x1b[r"), QByteArray("\x1b[1;5r\x1b[5;1H\n\n\x1b[44m\n\x1b[r\x1b[0m"),
                                    QByteArray("\x1b[2;9r\x1b[2;1H\x1bM\x1bM\x1b[r"), QByteArray("\x1b[3S\x1b[2T\x1b[100S")}},
        {"insert and delete lines and characters", 8, 20, {fill10, QByteArray("\x1b[44m\x1b[2;1H\x1b[2L\x1b[1M\x1b[3;5H\x1b[4@\x1b[2P\x1b[3X"),
                                                           QByteArray("\x1b[0m\x1b[1;1H\x1b[20P\x1b[5;3H\x1b[30@\x1b[8;1H\x1b[5L")}},
        {"erase line and screen", 6, 20, {numberedLines(0, 6), QByteArray("\x1b[2;4H\x1b[1;7;41m\x1b[K"), QByteArray("\x1b[3;4H\x1b[32m\x1b[1K"),
                                          QByteArray("\x1b[4;4H\x1b[0;45m\x1b[2K"), QByteArray("\x1b[5;4H\x1b[4m\x1b[J"),
                                          QByteArray("\x1b[1;10H\x1b[0m\x1b[1J"), QByteArray("\x1b[43m\x1b[2J\x1b[0mafter")}},
        {"selective erase", 4, 30, {QByteArray("\x1b[1\"qkeep\x1b[0\"qfree\x1b[1\"qkeep\x1b[0\"q go"), QByteArray("\x1b[?2K"),
                                    QByteArray("\r\nab\x1b[1\"qcd\x1b[0\"qef\r\nxyz"), QByteArray("\x1b[?2J"), QByteArray("\x1b[2J")}},
        {"alternate screen", 5, 20, {QByteArray("primary\r\nsecond"), QByteArray("\x1b[?1049h\x1b[31malt text"),
                                     numberedLines(0, 12), QByteArray("\x1b[?1049l"), QByteArray("\x1b[?47hin 47\x1b[?47l"),
                                     QByteArray("\x1b[?1047hX\x1b[?1047l"), QByteArray("\x1b[?1049h\x1b[44m\x1b[2J\x1b" "c"), QByteArray("after reset")}},
        {"resize smaller and larger", 10, 20, {numberedLines(0, 30), Resize{5, 20}, Resize{15, 40}, QByteArray("\x1b[5;5Hmid"),
                                               Resize{4, 10}, Resize{12, 8}, QByteArray("\x1b[2;1H\xe6\x97\xa5\xe6\x9c\xac\xe6\x97\xa5"),
                                               Resize{12, 5}, Resize{30, 30}}},
        {"resize with the cursor high", 10, 20, {QByteArray("top\r\n\x1b[44m\x1b[10;1Hbottom\x1b[1;1H"), Resize{4, 20}, Resize{10, 25}}},
        {"resize on the alternate screen", 8, 20, {numberedLines(0, 20), QByteArray("\x1b[?1049hfull\x1b[8;1Hend"), Resize{4, 20},
                                                   Resize{12, 30}, QByteArray("\x1b[?1049l"), Resize{6, 30}}},
        {"tabs", 4, 40, {QByteArray("a\tb\tc\td"), QByteArray("\r\n\x1b[3g\x1b[5G\x1bH\x1b[20G\x1bH\r\tx\ty\tz"), QByteArray("\x1b[2;30H\x1b[2Z!\x1b[3I?")}},
        {"wrapping at the last column", 4, 10, {QByteArray("0123456789abc"), QByteArray("\x1b[3;10HX"), QByteArray("Y"),
                                                QByteArray("\x1b[?7l\x1b[4;8Habcdef\x1b[?7h"), QByteArray("\x1b[4;10H\xe6\x97\xa5")}},
        {"reversed screen and double-width lines", 4, 20, {QByteArray("\x1b[41mred\x1b[0m text"), QByteArray("\x1b[?5h"),
                                                           QByteArray("\r\n\x1b#6double width line"), QByteArray("\x1b[?5l\x1b#5")}},
        {"left and right margins", 6, 20, {numberedLines(0, 6), QByteArray("\x1b[?69h\x1b[5;15s\x1b[2;9r\x1b[9;5H\n\n\x1b[2;5H\x1b[2L\x1b[4;6He\xcc\x81\x1b[2P"),
                                           QByteArray("\x1b[3;5H\x1b[1S\x1b[?69l\x1b[r")}},
    };
}

// The ASSERTs leave only this function, so a caller has to look for a fatal failure itself before
// going on.
void expectSame(const ReferenceScreen& reference, TerminalScreen& screen, const TerminalScrollback& scrollback)
{
    // Taken for its effect on lastFrame(). It may return null when there is nothing new, and the
    // last frame is then still the one to compare.
    if (TerminalFramePtr fresh = screen.takeFrame()) (void)fresh;
    const TerminalFramePtr& frame = screen.lastFrame();
    ASSERT_TRUE(frame);
    // The sizes are settled first because the loop below uses one row index for both sides.
    ASSERT_EQ(frame->rows, reference.rows());
    ASSERT_EQ(frame->columns, reference.columns());
    for (int row = 0; row < frame->rows; ++row) {
        const std::string difference = lineDifference(*reference.row(row), *frame->lines[static_cast<std::size_t>(row)]);
        ASSERT_TRUE(difference.empty()) << "row " << row << ", " << difference << ": \""
                                        << frame->lines[static_cast<std::size_t>(row)]->text().toStdString()
                                        << "\", libvterm \"" << reference.row(row)->text().toStdString() << "\"";
    }
    const VTermPos cursor = reference.cursor();
    // libvterm's position is brought into the grid before comparing: on 20 columns a cursor at
    // column 20 counts as 19. A cursor mismatch is reported without ending the comparison.
    EXPECT_EQ(frame->cursorRow, std::clamp(cursor.row, 0, frame->rows - 1));
    EXPECT_EQ(frame->cursorColumn, std::clamp(cursor.col, 0, frame->columns - 1));
    // Index 0 is the oldest line on both sides. With unequal sizes the same index could mean
    // different lines, or none, so this check has to stop the function.
    ASSERT_EQ(scrollback.size(), static_cast<int>(reference.scrollback().size()));
    for (int index = 0; index < scrollback.size(); ++index) {
        const std::string difference = lineDifference(*reference.scrollback()[static_cast<std::size_t>(index)],
                                                      *scrollback.line(index));
        ASSERT_TRUE(difference.empty()) << "scrollback line " << index << ", " << difference;
    }
}

// Gives every step to both sides before comparing. With `compareEvery` at 5, steps 0, 5, 10 and so
// on are checked, and the last one in any case; it must not be 0, since it is used as a divisor.
void runSteps(int rows, int columns, const std::vector<Step>& steps, std::size_t compareEvery)
{
    ReferenceScreen reference(rows, columns);
    auto scrollback = std::make_shared<TerminalScrollback>();
    // The scrollback is shared with the screen, so the lines the screen pushes out can be read
    // here directly.
    TerminalScreen screen(rows, columns, scrollback);
    for (std::size_t index = 0; index < steps.size(); ++index) {
        SCOPED_TRACE("step " + std::to_string(index));
        if (const QByteArray* bytes = std::get_if<QByteArray>(&steps[index])) {
            reference.feed(*bytes);
            screen.feed(*bytes);
        } else {
            const Resize size = std::get<Resize>(steps[index]);
            reference.resize(size.rows, size.columns);
            screen.resize(size.rows, size.columns);
        }
        if (index % compareEvery == 0 || index + 1 == steps.size()) {
            expectSame(reference, screen, *scrollback);
            // Stops at the first step that differs, because later steps build on the same state
            // and would mostly repeat the failure.
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(TerminalScreenAgainstLibvterm, EveryCellAndTheCursorAfterEachStep)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        runSteps(c.rows, c.columns, c.steps, 1);
        // A fatal failure is remembered for the whole test, so after one bad case the remaining
        // ones are not run.
        if (HasFatalFailure()) return;
    }
}

TEST(TerminalScreenAgainstLibvterm, MixedOutputInSmallChunks)
{
    // Compared after every chunk for the first few hundred, then now and
    // then; frames are taken at those points only, as a view takes them.
    struct Size {
        int rows;
        int columns;
        int chunk;
        std::size_t every;
    };
    // The three sizes stress different things: 97-byte chunks are compared about 1,240 times,
    // 4,096-byte chunks put much output between only 30 comparisons, and the 7 by 13 screen wraps
    // and scrolls often, with a check at every fifth chunk.
    for (const Size size : {Size{24, 80, 97, 1}, Size{50, 200, 4096, 1}, Size{7, 13, 31, 5}}) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        // The output is made for each size, so its cursor jumps and scroll regions fit the screen
        // they are sent to.
        runSteps(size.rows, size.columns, chunked(mixedProgramOutput(120'000, size.rows, size.columns), size.chunk),
                 size.every);
        if (HasFatalFailure()) return;
    }
}

} // namespace
} // namespace tolvane
