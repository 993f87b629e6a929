#include "TolvaneKit/models/terminal/TerminalScreen.h"

#include "TolvaneKit/models/terminal/TerminalInputGuard.h"
#include "TolvaneKit/models/terminal/TerminalLiveLinks.h"
#include "TolvaneKit/models/terminal/TerminalVTermCells.h"

#include <vterm.h>

#include <algorithm>
#include <atomic>
#include <optional>

namespace tolvane {

namespace {

int clampSize(int value)
{
    return std::clamp(value, TerminalScreen::minimumSize, TerminalScreen::maximumSize);
}

} // namespace

struct TerminalScreen::Private {
    TerminalScreen* owner = nullptr;
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    VTermState* state = nullptr;
    int rows = 0;
    int columns = 0;
    std::vector<TerminalLinePtr> lines;
    std::vector<char> dirty;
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
    std::vector<VTermScreenCell> rowCells;
    TerminalInputGuard guard;
    std::optional<TerminalLiveLinks> links;
    std::vector<int> linkRows;
    /// A line the scrollback dropped that nobody else holds: the next line
    /// pushed is read into its storage instead of new memory.
    std::shared_ptr<TerminalLine> spareLine;

    static const VTermScreenCallbacks callbacks;
    static const VTermParserCallbacks fallbacks;

    int handleOsc(const char* command, std::size_t length)
    {
        linkRows.clear();
        const bool handled = links->handleCommand(command, length, rows, columns, linkRows);
        for (const int row : linkRows) markDirty(row, row + 1);
        return handled ? 1 : 0;
    }

    void markDirty(int from, int to)
    {
        from = std::max(from, 0);
        to = std::min(to, rows);
        for (int row = from; row < to; ++row) dirty[static_cast<std::size_t>(row)] = 1;
        if (from < to) anyChange = true;
    }

    void drainOutput()
    {
        char buffer[4096];
        for (;;) {
            const std::size_t n = vterm_output_read(vt, buffer, sizeof buffer);
            if (n == 0) break;
            output.append(buffer, static_cast<qsizetype>(n));
        }
    }

    void resizeCache(int newRows, int newColumns)
    {
        rows = newRows;
        columns = newColumns;
        lines.assign(static_cast<std::size_t>(rows), nullptr);
        dirty.assign(static_cast<std::size_t>(rows), 1);
        rowCells.resize(static_cast<std::size_t>(columns));
        anyChange = true;
    }

    /// Keeps a line the scrollback dropped for the next push when this
    /// thread now holds the only reference: no view, frame or selection can
    /// reach it any more, so filling it again changes nothing anyone reads.
    void keepSpare(TerminalLinePtr dropped)
    {
        if (!dropped || dropped.use_count() != 1) return;
        // Pairs with the release of the last other reference, so whatever
        // its holder read happened before the line is written again.
        std::atomic_thread_fence(std::memory_order_acquire);
        spareLine = std::const_pointer_cast<TerminalLine>(std::move(dropped));
        // Its storage was last touched a whole scrollback ago: it is fetched
        // now, while libvterm parses on, rather than missed in the cache cell
        // by cell when the next line is written into it.
        const auto fetch = [](const void* start, std::size_t bytes) {
            for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(static_cast<const char*>(start) + at, 1);
        };
        fetch(spareLine->cells.data(), spareLine->cells.capacity() * sizeof(char32_t));
        fetch(spareLine->runs.data(), spareLine->runs.capacity() * sizeof(TerminalRun));
    }

    std::shared_ptr<TerminalLine> lineForPush(const VTermScreenCell* cells, int columns)
    {
        if (!spareLine) return TerminalVTermCells::compactLine(cells, columns);
        std::shared_ptr<TerminalLine> line = std::move(spareLine);
        TerminalVTermCells::compactLineInto(*line, cells, columns);
        return line;
    }

    TerminalLinePtr readRow(int row)
    {
        for (int column = 0; column < columns; ++column)
            vterm_screen_get_cell(screen, VTermPos{row, column}, &rowCells[static_cast<std::size_t>(column)]);
        std::shared_ptr<TerminalLine> line = TerminalVTermCells::compactLine(rowCells.data(), columns);
        links->attach(*line, row, rowCells.data(), columns);
        return line;
    }
};

const VTermScreenCallbacks TerminalScreen::Private::callbacks = {
    // damage
    [](VTermRect rect, void* user) -> int {
        static_cast<Private*>(user)->markDirty(rect.start_row, rect.end_row);
        return 1;
    },
    // moverect: whole-width moves keep the lines already read, moved along.
    [](VTermRect dest, VTermRect src, void* user) -> int {
        auto* p = static_cast<Private*>(user);
        if (dest.start_col != 0 || dest.end_col != p->columns || src.start_col != 0 || src.end_col != p->columns)
            return 0;
        const int count = std::min(dest.end_row - dest.start_row, src.end_row - src.start_row);
        if (count <= 0 || dest.start_row < 0 || src.start_row < 0 || dest.start_row + count > p->rows ||
            src.start_row + count > p->rows)
            return 0;
        std::vector<TerminalLinePtr> moved(p->lines.begin() + src.start_row, p->lines.begin() + src.start_row + count);
        std::vector<char> movedDirty(p->dirty.begin() + src.start_row, p->dirty.begin() + src.start_row + count);
        for (int i = 0; i < count; ++i) {
            p->lines[static_cast<std::size_t>(dest.start_row + i)] = std::move(moved[static_cast<std::size_t>(i)]);
            // A moved line that was never read must still be read.
            if (!p->lines[static_cast<std::size_t>(dest.start_row + i)]) movedDirty[static_cast<std::size_t>(i)] = 1;
            p->dirty[static_cast<std::size_t>(dest.start_row + i)] = movedDirty[static_cast<std::size_t>(i)];
        }
        p->anyChange = true;
        return 1;
    },
    // movecursor
    [](VTermPos pos, VTermPos, int visible, void* user) -> int {
        auto* p = static_cast<Private*>(user);
        p->cursorRow = pos.row;
        p->cursorColumn = pos.col;
        p->cursorVisible = visible != 0;
        p->anyChange = true;
        return 1;
    },
    // settermprop
    [](VTermProp prop, VTermValue* value, void* user) -> int {
        auto* p = static_cast<Private*>(user);
        switch (prop) {
        case VTERM_PROP_ALTSCREEN:
            p->alternate = value->boolean != 0;
            break;
        case VTERM_PROP_MOUSE:
            p->mouse = static_cast<TerminalMouseMode>(std::clamp(value->number, 0, 3));
            break;
        case VTERM_PROP_TITLE:
            p->title = value->string ? QString::fromUtf8(value->string).left(1024) : QString();
            break;
        case VTERM_PROP_CURSORVISIBLE:
            p->cursorVisible = value->boolean != 0;
            break;
        default:
            return 0;
        }
        p->anyChange = true;
        return 1;
    },
    // bell
    [](void* user) -> int {
        auto* p = static_cast<Private*>(user);
        ++p->bells;
        p->anyChange = true;
        return 1;
    },
    // resize
    [](int rows, int columns, void* user) -> int {
        static_cast<Private*>(user)->resizeCache(rows, columns);
        return 1;
    },
    // sb_pushline
    [](int columns, const VTermScreenCell* cells, void* user) -> int {
        auto* p = static_cast<Private*>(user);
        std::shared_ptr<TerminalLine> line = p->lineForPush(cells, columns);
        p->links->attach(*line, 0, cells, columns);
        p->links->scrolledUp();
        p->keepSpare(p->owner->m_scrollback->push(std::move(line)));
        return 1;
    },
    // sb_popline
    [](int columns, VTermScreenCell* cells, void* user) -> int {
        auto* p = static_cast<Private*>(user);
        const TerminalLinePtr line = p->owner->m_scrollback->pop();
        if (!line) return 0;
        VTermColor defaultForeground;
        VTermColor defaultBackground;
        vterm_state_get_default_colors(p->state, &defaultForeground, &defaultBackground);
        defaultForeground.type = static_cast<uint8_t>(defaultForeground.type | VTERM_COLOR_DEFAULT_FG);
        defaultBackground.type = static_cast<uint8_t>(defaultBackground.type | VTERM_COLOR_DEFAULT_BG);
        TerminalVTermCells::fillCells(*line, cells, columns, defaultForeground, defaultBackground);
        return 1;
    },
};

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
    d->screen = vterm_obtain_screen(d->vt);
    d->links.emplace(d->screen, d->state);
    d->resizeCache(rows, columns);
    vterm_screen_set_callbacks(d->screen, &Private::callbacks, d.get());
    vterm_screen_set_unrecognised_fallbacks(d->screen, &Private::fallbacks, d.get());
    vterm_screen_set_damage_merge(d->screen, VTERM_DAMAGE_SCROLL);
    vterm_screen_enable_altscreen(d->screen, 1);
    vterm_screen_reset(d->screen, 1);
}

TerminalScreen::~TerminalScreen()
{
    vterm_free(d->vt);
}

void TerminalScreen::feed(const char* data, std::size_t size)
{
    if (size == 0) return;
    const std::string_view guarded = d->guard.filter(data, size);
    vterm_input_write(d->vt, guarded.data(), guarded.size());
    d->drainOutput();
}

void TerminalScreen::resize(int rows, int columns)
{
    rows = clampSize(rows);
    columns = clampSize(columns);
    if (rows == d->rows && columns == d->columns) return;
    vterm_set_size(d->vt, rows, columns);
    d->links->clear(); // lines reflow: their places are not known
    vterm_screen_flush_damage(d->screen);
    if (d->rows != rows || d->columns != columns) d->resizeCache(rows, columns);
    d->markDirty(0, d->rows);
}

void TerminalScreen::reset()
{
    m_scrollback->clear();
    vterm_screen_reset(d->screen, 1);
    d->title.clear();
    d->guard.reset();
    d->links->clear();
    d->markDirty(0, d->rows);
    d->drainOutput();
}

void TerminalScreen::typeCharacter(char32_t character, int modifiers)
{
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
    vterm_mouse_move(d->vt, std::clamp(row, 0, d->rows - 1), std::clamp(column, 0, d->columns - 1),
                     static_cast<VTermModifier>(modifiers));
    vterm_mouse_button(d->vt, button, pressed, static_cast<VTermModifier>(modifiers));
    d->drainOutput();
}

void TerminalScreen::mouseMove(int row, int column, int modifiers)
{
    if (d->mouse == TerminalMouseMode::none) return;
    vterm_mouse_move(d->vt, std::clamp(row, 0, d->rows - 1), std::clamp(column, 0, d->columns - 1),
                     static_cast<VTermModifier>(modifiers));
    d->drainOutput();
}

QByteArray TerminalScreen::takeOutput()
{
    return std::exchange(d->output, QByteArray());
}

TerminalFramePtr TerminalScreen::takeFrame()
{
    vterm_screen_flush_damage(d->screen);
    if (!d->anyChange && m_lastFrame) return nullptr;
    auto frame = std::make_shared<TerminalFrame>();
    frame->rows = d->rows;
    frame->columns = d->columns;
    for (int row = 0; row < d->rows; ++row) {
        const std::size_t index = static_cast<std::size_t>(row);
        if (d->dirty[index] || !d->lines[index]) {
            d->lines[index] = d->readRow(row);
            d->dirty[index] = 0;
            frame->dirtyRows.push_back(row);
        } else if (m_lastFrame && (m_lastFrame->rows != d->rows ||
                                   m_lastFrame->lines[index] != d->lines[index])) {
            frame->dirtyRows.push_back(row); // moved by a scroll
        }
    }
    frame->lines = d->lines;
    frame->cursorRow = std::clamp(d->cursorRow, 0, d->rows - 1);
    frame->cursorColumn = std::clamp(d->cursorColumn, 0, d->columns - 1);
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

int TerminalScreen::rows() const { return d->rows; }
int TerminalScreen::columns() const { return d->columns; }
bool TerminalScreen::alternateScreen() const { return d->alternate; }
TerminalMouseMode TerminalScreen::mouseMode() const { return d->mouse; }
QString TerminalScreen::title() const { return d->title; }
std::uint64_t TerminalScreen::bells() const { return d->bells; }

} // namespace tolvane