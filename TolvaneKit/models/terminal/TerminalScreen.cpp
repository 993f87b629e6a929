/*
 * Runs a program's output through libvterm's parser and state layer into a grid of rows, and cuts
 * frames from that grid for display. Bytes enter through feed, pass the input guard and come back
 * as callbacks that change the grid, cursor, modes and title and set anyChange; takeFrame then
 * reads changed rows into lines and shares unchanged ones with earlier frames. Rows leaving the
 * top reach the scrollback through pushRow and return through popLine. Replies, key and mouse
 * bytes gather inside libvterm until drainOutput moves them to the buffer that takeOutput empties.
 */
#include "TolvaneKit/models/terminal/TerminalScreen.h"

#include "TolvaneKit/models/terminal/TerminalGrid.h"
#include "TolvaneKit/models/terminal/TerminalInputGuard.h"
#include "TolvaneKit/models/terminal/TerminalLiveLinks.h"
#include "TolvaneKit/models/terminal/TerminalVTermCells.h"

#include <vterm.h>

#include <algorithm>
#include <atomic>
#include <optional>

namespace tolvane {

namespace {

// Keeps both dimensions within the limits, so 0 becomes 1 and 5000 becomes 1000. The lower limit
// also keeps ranges such as 0 to rows - 1 valid for the clamps further down.
int clampSize(int value)
{
    return std::clamp(value, TerminalScreen::minimumSize, TerminalScreen::maximumSize);
}

} // namespace

// State behind TerminalScreen, handed to libvterm as the user pointer of its callbacks. Its
// address must stay the same for as long as the VTerm lives, since the grid and link lambdas hold
// it too.
struct TerminalScreen::Private {
    TerminalScreen* owner = nullptr;
    VTerm* vt = nullptr;
    // Obtained from vt and freed along with it, so it needs no release of its own.
    VTermState* state = nullptr;
    // Empty until the constructor knows the clamped size; rows(), columns() and the callbacks
    // dereference it unchecked.
    std::optional<TerminalGrid> grid;
    // Set by whatever may alter a frame and cleared by takeFrame alone. It starts true, and is
    // separate from the rows' dirty flags because a cursor move or a bell changes no row.
    bool anyChange = true;
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorVisible = true;
    bool alternate = false;
    TerminalMouseMode mouse = TerminalMouseMode::none;
    QString title;
    std::uint64_t bells = 0;
    std::uint64_t sequence = 0;
    QByteArray output;
    TerminalInputGuard guard;
    std::optional<TerminalLiveLinks> links;
    // Scratch list for handleOsc, kept as a member so that its storage is reused from one command
    // to the next.
    std::vector<int> linkRows;
    /// A line the scrollback dropped that nobody else holds: the next line
    /// pushed is read into its storage instead of new memory.
    std::shared_ptr<TerminalLine> spareLine;

    static const VTermStateCallbacks callbacks;
    static const VTermParserCallbacks fallbacks;

    int rows() const { return grid->rows(); }
    int columns() const { return grid->columns(); }

    // A link changes how a row reads without any glyph being written, so the rows reported back
    // are marked dirty here; otherwise takeFrame would go on showing their old lines. The result
    // tells libvterm whether the command was taken.
    int handleOsc(const char* command, std::size_t length)
    {
        linkRows.clear();
        const bool handled = links->handleCommand(command, length, rows(), columns(), linkRows);
        for (const int row : linkRows) markDirty(row, row + 1);
        return handled ? 1 : 0;
    }

    // Marks rows [from, to) after cutting the range to the grid: with 24 rows, -2 to 30 becomes 0
    // to 24. A range that ends up empty does not ask for a new frame.
    void markDirty(int from, int to)
    {
        from = std::max(from, 0);
        to = std::min(to, rows());
        for (int row = from; row < to; ++row) grid->row(row).dirty = true;
        if (from < to) anyChange = true;
    }

    // Reads until libvterm has nothing left, as one read returns at most a buffer's worth: 5000
    // waiting bytes come as 4096, then 904, then 0, which ends the loop.
    void drainOutput()
    {
        char buffer[4096];
        for (;;) {
            const std::size_t n = vterm_output_read(vt, buffer, sizeof buffer);
            if (n == 0) break;
            output.append(buffer, static_cast<qsizetype>(n));
        }
    }

    /// Keeps a line the scrollback dropped for the next push when this
    /// thread now holds the only reference: no view, frame or selection can
    /// reach it any more, so filling it again changes nothing anyone reads.
    void keepSpare(TerminalLinePtr dropped)
    {
        // A count of one means that only this parameter holds the line. It cannot rise again
        // behind our back, because the ring has already let go of the line and nobody else has a
        // pointer to copy.
        if (!dropped || dropped.use_count() != 1) return;
        // Pairs with the release of the last other reference, so whatever
        // its holder read happened before the line is written again.
        std::atomic_thread_fence(std::memory_order_acquire);
        // The cast takes off the const that readers see; the lines made in this class are created
        // as plain TerminalLine objects, so writing to them again is allowed.
        spareLine = std::const_pointer_cast<TerminalLine>(std::move(dropped));
        // Its storage was last touched a whole scrollback ago: it is fetched
        // now, while libvterm parses on, rather than missed in the cache cell
        // by cell when the next line is written into it.
        const auto fetch = [](const void* start, std::size_t bytes) {
            // Steps through the storage 64 bytes at a time and asks for it with intent to write.
            // Room for 80 cells of 4 bytes is 320 bytes, hence five fetches, at 0, 64, 128, 192
            // and 256.
            for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(static_cast<const char*>(start) + at, 1);
        };
        fetch(spareLine->cells.data(), spareLine->cells.capacity() * sizeof(char32_t));
        fetch(spareLine->runs.data(), spareLine->runs.capacity() * sizeof(TerminalRun));
    }

    /// A row of the primary screen scrolls off the top: the line last read
    /// from it goes to the scrollback as it is when the row has not changed
    /// since (and no live link may need putting on it), else the row is read
    /// once, into a dropped line's storage when there is one.
    void pushRow(int row)
    {
        TerminalGridRow& leaving = grid->row(row);
        TerminalLinePtr line;
        // All three conditions matter: a dirty row has a stale line, a row never read has none,
        // and a recorded link might be missing from the line.
        if (!leaving.dirty && leaving.line && !links->any()) {
            line = std::move(leaving.line);
        } else {
            // Moving from spareLine leaves it null, so the same storage cannot be handed out
            // twice; keepSpare may fill it again at the end of this push.
            std::shared_ptr<TerminalLine> read = spareLine ? std::move(spareLine) : std::make_shared<TerminalLine>();
            grid->read(row, *read);
            // Links are looked up under row 0, the place the line is leaving from, while the cells
            // are still found at `row`. This has to come before scrolledUp, which renumbers the
            // links.
            links->attach(*read, 0, row, columns());
            line = std::move(read);
        }
        // The row's line now belongs to the scrollback. Dropping it and marking the row dirty
        // makes takeFrame read afresh whatever the row holds next.
        leaving.line.reset();
        leaving.dirty = true;
        links->scrolledUp();
        // Once the ring is full, push returns its oldest line, which may become the storage for
        // the next row; before that it returns null and keepSpare does nothing.
        keepSpare(owner->m_scrollback->push(std::move(line)));
    }

    /// The newest line of the scrollback taken back as cells, for the top
    /// row of a screen grown taller.
    bool popLine(std::vector<VTermScreenCell>& cells)
    {
        const TerminalLinePtr line = owner->m_scrollback->pop();
        // False tells the grid that the scrollback is empty; the cells are then left as they were.
        if (!line) return false;
        VTermColor defaultForeground;
        VTermColor defaultBackground;
        vterm_state_get_default_colors(state, &defaultForeground, &defaultBackground);
        // The default flag is added to the type bits already there, so filled cells count as
        // having the default colours and not merely a colour of equal value.
        defaultForeground.type = static_cast<uint8_t>(defaultForeground.type | VTERM_COLOR_DEFAULT_FG);
        defaultBackground.type = static_cast<uint8_t>(defaultBackground.type | VTERM_COLOR_DEFAULT_BG);
        TerminalVTermCells::fillCells(*line, cells.data(), static_cast<int>(cells.size()), defaultForeground,
                                      defaultBackground);
        return true;
    }

    // Makes a new line on each call and never refills the row's old one, because earlier frames
    // and the scrollback may still share that one.
    TerminalLinePtr readRow(int row)
    {
        auto line = std::make_shared<TerminalLine>();
        grid->read(row, *line);
        links->attach(*line, row, row, columns());
        return line;
    }

    static Private* of(void* user) { return static_cast<Private*>(user); }
};

// Called by libvterm from within vterm_input_write, vterm_set_size and vterm_state_reset, thus on
// the thread that owns the screen. The entries are positional and must follow the field order of
// VTermStateCallbacks.
const VTermStateCallbacks TerminalScreen::Private::callbacks = {
    // putglyph
    [](VTermGlyphInfo* info, VTermPos pos, void* user) -> int {
        auto* p = of(user);
        p->anyChange = true;
        return p->grid->putGlyph(*info, pos) ? 1 : 0;
    },
    // movecursor
    [](VTermPos pos, VTermPos, int visible, void* user) -> int {
        auto* p = of(user);
        p->cursorRow = pos.row;
        p->cursorColumn = pos.col;
        p->cursorVisible = visible != 0;
        p->anyChange = true;
        return 1;
    },
    // scrollrect: whole rows move with the lines already read from them.
    [](VTermRect rect, int downward, int rightward, void* user) -> int {
        auto* p = of(user);
        p->grid->scrollRect(rect, downward, rightward);
        p->anyChange = true;
        // Reporting the scroll as handled keeps libvterm from breaking it up into moves and
        // erases.
        return 1;
    },
    nullptr, // moverect: scrolls are handled whole above
    // erase
    [](VTermRect rect, int selective, void* user) -> int {
        auto* p = of(user);
        p->grid->erase(rect, selective != 0);
        p->anyChange = true;
        return 1;
    },
    nullptr, // initpen: the state sets every attribute after it
    // setpenattr
    [](VTermAttr attr, VTermValue* value, void* user) -> int {
        of(user)->grid->setPenAttr(attr, *value);
        return 1;
    },
    // settermprop
    [](VTermProp prop, VTermValue* value, void* user) -> int {
        auto* p = of(user);
        p->anyChange = true;
        // The answer matters: on 1 the state layer stores the new value of the property, on 0 it
        // leaves its own value as it was.
        switch (prop) {
        case VTERM_PROP_ALTSCREEN:
            p->grid->setAlternate(value->boolean != 0);
            p->alternate = value->boolean != 0;
            return 1;
        case VTERM_PROP_MOUSE:
            // Clamped before the cast, so that a number outside 0 to 3 cannot become an enum value
            // nobody handles.
            p->mouse = static_cast<TerminalMouseMode>(std::clamp(value->number, 0, 3));
            return 1;
        case VTERM_PROP_TITLE:
            // A null string gives an empty title. Longer titles are cut to 1024 UTF-16 units,
            // which bounds what each frame has to carry.
            p->title = value->string ? QString::fromUtf8(value->string).left(1024) : QString();
            return 1;
        case VTERM_PROP_CURSORVISIBLE:
            p->cursorVisible = value->boolean != 0;
            return 1;
        case VTERM_PROP_REVERSE:
            // Drawn reversed, though the state is told it was not taken
            // (as the screen layer did, whose answer was this one's).
            p->grid->setReversed(value->boolean != 0);
            return 0;
        default:
            return 0;
        }
    },
    // bell
    [](void* user) -> int {
        auto* p = of(user);
        // Counted instead of flagged, so several bells between two frames are not lost: whoever
        // reads frames compares the count with the previous one.
        ++p->bells;
        p->anyChange = true;
        return 1;
    },
    // resize
    [](int rows, int columns, VTermPos* delta, void* user) -> int {
        auto* p = of(user);
        VTermPos cursor;
        vterm_state_get_cursorpos(p->state, &cursor);
        // The grid gets the cursor as it stood before the resize and reports through delta how far
        // the content moved, which the state layer needs to keep its cursor on the same text. Rows
        // may be pushed to or popped from the scrollback during this call.
        p->grid->resize(rows, columns, cursor, *delta);
        p->anyChange = true;
        return 1;
    },
    // setlineinfo
    [](int row, const VTermLineInfo* newInfo, const VTermLineInfo* oldInfo, void* user) -> int {
        auto* p = of(user);
        p->grid->setLineInfo(row, *newInfo, *oldInfo);
        p->anyChange = true;
        return 1;
    },
};

// Asked only about sequences the state layer did not recognise. Just the OSC entry is filled, for
// the links.
const VTermParserCallbacks TerminalScreen::Private::fallbacks = {
    nullptr, // text
    nullptr, // control
    nullptr, // escape
    nullptr, // csi
    // osc
    [](const char* command, std::size_t length, void* user) -> int {
        return static_cast<Private*>(user)->handleOsc(command, length);
    },
    nullptr, // dcs
    nullptr, // resize
};

TerminalScreen::TerminalScreen(int rows, int columns, std::shared_ptr<TerminalScrollback> scrollback)
    : d(std::make_unique<Private>()),
      m_scrollback(scrollback ? std::move(scrollback) : std::make_shared<TerminalScrollback>())
{
    d->owner = this;
    rows = clampSize(rows);
    columns = clampSize(columns);
    d->vt = vterm_new(rows, columns);
    vterm_set_utf8(d->vt, 1);
    d->state = vterm_obtain_state(d->vt);
    // The grid, its hooks and the links must be in place before the callbacks are registered and
    // the state is reset: the hard reset below already erases and sets properties through those
    // callbacks.
    d->grid.emplace(rows, columns);
    Private* p = d.get();
    d->grid->pushRow = [p](int row) { p->pushRow(row); };
    d->grid->popLine = [p](std::vector<VTermScreenCell>& cells) { return p->popLine(cells); };
    d->links.emplace([p](int row, int start, int end) { return p->grid->text(row, start, end); }, d->state);
    vterm_state_set_callbacks(d->state, &Private::callbacks, p);
    vterm_state_set_unrecognised_fallbacks(d->state, &Private::fallbacks, p);
    vterm_state_reset(d->state, 1);
}

TerminalScreen::~TerminalScreen()
{
    vterm_free(d->vt);
}

void TerminalScreen::feed(const char* data, std::size_t size)
{
    if (size == 0) return;
    // The view returned by the guard is used up at once, before the next filter call.
    const std::string_view guarded = d->guard.filter(data, size);
    vterm_input_write(d->vt, guarded.data(), guarded.size());
    d->drainOutput();
}

void TerminalScreen::resize(int rows, int columns)
{
    rows = clampSize(rows);
    columns = clampSize(columns);
    // An unchanged size returns early, which spares the recorded links and avoids a full redraw.
    if (rows == d->rows() && columns == d->columns()) return;
    vterm_set_size(d->vt, rows, columns);
    d->links->clear(); // lines move: their places are not known
    d->grid->markAllDirty();
    d->anyChange = true;
}

// The scrollback is emptied, while the bell count and the frame sequence run on, so readers
// comparing them with an earlier frame never see them go backwards.
void TerminalScreen::reset()
{
    m_scrollback->clear();
    vterm_state_reset(d->state, 1);
    d->title.clear();
    d->guard.reset();
    d->links->clear();
    d->grid->markAllDirty();
    d->anyChange = true;
    d->drainOutput();
}

void TerminalScreen::typeCharacter(char32_t character, int modifiers)
{
    // The cast needs no mapping, since the TerminalModifier values 1, 2 and 4 equal libvterm's
    // shift, alt and control bits.
    vterm_keyboard_unichar(d->vt, character, static_cast<VTermModifier>(modifiers));
    d->drainOutput();
}

void TerminalScreen::typeKey(TerminalKey key, int modifiers, int functionNumber)
{
    VTermKey vkey = VTERM_KEY_NONE;
    switch (key) {
    case TerminalKey::enter: vkey = VTERM_KEY_ENTER; break;
    case TerminalKey::tab: vkey = VTERM_KEY_TAB; break;
    case TerminalKey::backspace: vkey = VTERM_KEY_BACKSPACE; break;
    case TerminalKey::escape: vkey = VTERM_KEY_ESCAPE; break;
    case TerminalKey::up: vkey = VTERM_KEY_UP; break;
    case TerminalKey::down: vkey = VTERM_KEY_DOWN; break;
    case TerminalKey::left: vkey = VTERM_KEY_LEFT; break;
    case TerminalKey::right: vkey = VTERM_KEY_RIGHT; break;
    case TerminalKey::insert: vkey = VTERM_KEY_INS; break;
    case TerminalKey::deleteKey: vkey = VTERM_KEY_DEL; break;
    case TerminalKey::home: vkey = VTERM_KEY_HOME; break;
    case TerminalKey::end: vkey = VTERM_KEY_END; break;
    case TerminalKey::pageUp: vkey = VTERM_KEY_PAGEUP; break;
    case TerminalKey::pageDown: vkey = VTERM_KEY_PAGEDOWN; break;
    case TerminalKey::function:
        // Numbers outside F1 to F12, including the default 0, send nothing at all.
        if (functionNumber < 1 || functionNumber > 12) return;
        vkey = static_cast<VTermKey>(VTERM_KEY_FUNCTION(functionNumber));
        break;
    }
    vterm_keyboard_key(d->vt, vkey, static_cast<VTermModifier>(modifiers));
    d->drainOutput();
}

void TerminalScreen::paste(const QString& text)
{
    vterm_keyboard_start_paste(d->vt);
    for (const char32_t character : text.toUcs4()) {
        // A line break goes out as the Enter key, just as if it had been typed; other characters
        // are sent one code point at a time.
        if (character == U'\n') {
            vterm_keyboard_key(d->vt, VTERM_KEY_ENTER, VTERM_MOD_NONE);
        } else {
            vterm_keyboard_unichar(d->vt, character, VTERM_MOD_NONE);
        }
    }
    vterm_keyboard_end_paste(d->vt);
    d->drainOutput();
}

void TerminalScreen::mouseButton(int row, int column, int button, bool pressed, int modifiers)
{
    if (d->mouse == TerminalMouseMode::none) return;
    // The button call takes no position and reports the last one moved to, so the pointer is moved
    // first. Cells outside the grid are pulled to its edge.
    vterm_mouse_move(d->vt, std::clamp(row, 0, d->rows() - 1), std::clamp(column, 0, d->columns() - 1),
                     static_cast<VTermModifier>(modifiers));
    vterm_mouse_button(d->vt, button, pressed, static_cast<VTermModifier>(modifiers));
    d->drainOutput();
}

void TerminalScreen::mouseMove(int row, int column, int modifiers)
{
    if (d->mouse == TerminalMouseMode::none) return;
    vterm_mouse_move(d->vt, std::clamp(row, 0, d->rows() - 1), std::clamp(column, 0, d->columns() - 1),
                     static_cast<VTermModifier>(modifiers));
    d->drainOutput();
}

QByteArray TerminalScreen::takeOutput()
{
    return std::exchange(d->output, QByteArray());
}

// Rows that are clean keep their line object, so a frame costs reads only for dirty rows and
// pointer copies for the others. The first call always yields a frame.
TerminalFramePtr TerminalScreen::takeFrame()
{
    if (!d->anyChange && m_lastFrame) return nullptr;
    const int rows = d->rows();
    auto frame = std::make_shared<TerminalFrame>();
    frame->rows = rows;
    frame->columns = d->columns();
    frame->lines.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        TerminalGridRow& shown = d->grid->row(row);
        if (shown.dirty || !shown.line) {
            shown.line = d->readRow(row);
            shown.dirty = false;
            // dirtyRows lists what differs from the previous frame, not only what was read again.
            // After a one-line scroll of 24 rows, rows 0 to 22 carry the lines of the rows below
            // them and are caught by the pointer comparison that follows.
            frame->dirtyRows.push_back(row);
        } else if (m_lastFrame && (m_lastFrame->rows != rows ||
                                   m_lastFrame->lines[static_cast<std::size_t>(row)] != shown.line)) {
            frame->dirtyRows.push_back(row); // moved by a scroll, or the other screen's
        }
        frame->lines.push_back(shown.line);
    }
    // The stored cursor is the last one reported by a callback; clamping keeps it inside this
    // frame's rows and columns.
    frame->cursorRow = std::clamp(d->cursorRow, 0, rows - 1);
    frame->cursorColumn = std::clamp(d->cursorColumn, 0, d->columns() - 1);
    frame->cursorVisible = d->cursorVisible;
    frame->alternateScreen = d->alternate;
    frame->mouseMode = d->mouse;
    frame->title = d->title;
    frame->sequence = ++d->sequence;
    frame->bells = d->bells;
    frame->scrollbackLines = m_scrollback->size();
    frame->scrollbackEnd = m_scrollback->endIndex();
    d->anyChange = false;
    m_lastFrame = frame;
    return m_lastFrame;
}

int TerminalScreen::rows() const { return d->rows(); }
int TerminalScreen::columns() const { return d->columns(); }
bool TerminalScreen::alternateScreen() const { return d->alternate; }
TerminalMouseMode TerminalScreen::mouseMode() const { return d->mouse; }
QString TerminalScreen::title() const { return d->title; }
std::uint64_t TerminalScreen::bells() const { return d->bells; }

} // namespace tolvane
