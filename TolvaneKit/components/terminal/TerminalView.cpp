// The terminal view's making, appearance and size: fonts and glyph tables,
// colours, the selection hint, the terminal's size in cells, and showing
// and hiding. The view's other jobs live beside it: TerminalViewFrames.cpp
// (taking the emulator's frames), TerminalViewPainting.cpp,
// TerminalViewScrollback.cpp, TerminalViewSelection.cpp,
// TerminalViewMouseReporting.cpp and TerminalViewInput.cpp.
#include "TolvaneKit/components/terminal/TerminalView.h"

#include "TolvaneKit/components/terminal/TerminalAccessible.h"
#include "TolvaneKit/components/terminal/TerminalEditMenu.h"
#include "TolvaneKit/core/Clock.h"

#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>

namespace tolvane {

// rgb(0.1, 0.1, 0.12) in 8-bit components.
const QColor TerminalView::defaultBackground = QColor(26, 26, 31);

namespace {

// The usual xterm table for colours 0 to 15.
constexpr std::array<QRgb, 16> xtermColors = {
    0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5,
    0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff,
};

} // namespace

// The emulator must not be null, as its latest frame is read here. A null clock falls back to the
// system clock, and m_clock has to stay declared before m_follow, which is built from it.
TerminalView::TerminalView(TerminalEmulator* emulator, Clock* clock, QWidget* parent)
    : QWidget(parent), m_emulator(emulator), m_clock(clock ? clock : Clock::system()), m_background(defaultBackground),
      m_follow(m_clock)
{
    for (std::size_t i = 0; i < xtermColors.size(); ++i) m_palette[i] = QColor::fromRgb(xtermColors[i]);
    m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_font.setStyleHint(QFont::Monospace);
    // A font sized in pixels reports -1 points, so the lower bound covers that case too.
    m_font.setPointSizeF(std::max(m_font.pointSizeF(), 11.0));
    m_boldFont = m_font;
    m_boldFont.setBold(true);
    const QFontMetricsF metrics(m_font);
    // Both sides are at least 1 because widget sizes and pointer positions are divided by them.
    // The width keeps its fraction, while the height is rounded up to whole pixels.
    m_cell = QSizeF(std::max(1.0, metrics.horizontalAdvance(QLatin1Char('M'))), std::max(1.0, std::ceil(metrics.height())));
    m_ascent = metrics.ascent();
    QString ascii;
    // Codes 32 to 126 make 95 characters, the length of the glyph table in Face, so glyph n
    // belongs to code 32 + n.
    for (char16_t c = 32; c < 127; ++c) ascii.append(QChar(c));
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        Face& face = m_faces[i];
        face.font = m_font;
        // Bit 0 of the index means bold and bit 1 italic, so face 3 is both.
        face.font.setBold(i & 1);
        face.font.setItalic(i & 2);
        face.raw = QRawFont::fromFont(face.font);
        // Skipping a face leaves its usable flag false, which tells that its glyph table was not
        // filled.
        if (!face.raw.isValid()) continue;
        const QList<quint32> glyphs = face.raw.glyphIndexesForString(ascii);
        if (glyphs.size() != qsizetype(face.ascii.size())) continue;
        std::copy(glyphs.begin(), glyphs.end(), face.ascii.begin());
        face.run.setRawFont(face.raw);
        face.usable = true;
    }
    TerminalAccessibility::attach(this); // screen readers read the shown screen
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background first, so painting has to cover the whole exposed area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setMouseTracking(true); // the address of a link under the pointer
    setCursor(Qt::IBeamCursor);
    m_paintTimer = new QTimer(this);
    m_paintTimer->setSingleShot(true);
    // With an interval of 0 the timer fires from the event loop, so waiting events get a turn
    // between slices of painting.
    m_paintTimer->setInterval(0);
    connect(m_paintTimer, &QTimer::timeout, this, &TerminalView::paintPendingRows);
    // This may still be null, in which case rows() and columns() answer 0.
    m_frame = m_emulator->latestFrame();
    connect(m_emulator, &TerminalEmulator::frameAvailable, this, &TerminalView::requestFrame);
    connect(m_emulator, &TerminalEmulator::bell, this, [] { QApplication::beep(); });
}

TerminalView::~TerminalView()
{
    *m_alive = false;
    // A deferred take's wait ends now rather than at its timer, which may
    // never fire once the view is gone (a closing application).
    m_takeWait.cancel();
}

void TerminalView::setColors(const QColor& background, const QColor& foreground)
{
    m_background = background;
    m_foreground = foreground;
    // The backing image has the old colours drawn into it, so an update alone would show them
    // again.
    m_backingValid = false;
    update();
}

void TerminalView::setAnsiPalette(const std::array<QColor, 16>& colors)
{
    m_palette = colors;
    m_backingValid = false;
    update();
}

QColor TerminalView::resolve(const TerminalColor& color, bool foreground) const
{
    switch (color.kind) {
    case TerminalColor::Kind::defaultColor:
        return foreground ? m_foreground : m_background;
    case TerminalColor::Kind::rgb:
        return QColor::fromRgb(QRgb(color.value));
    case TerminalColor::Kind::indexed:
        break;
    }
    const int index = static_cast<int>(color.value & 0xFF);
    if (index < 16) return m_palette[static_cast<std::size_t>(index)];
    if (index < 232) {
        // Indices 16 to 231 form a 6 x 6 x 6 cube: 110 leaves 94, which splits into 2, 3 and 4 and
        // gives the levels 135, 175 and 215.
        const int cube = index - 16;
        const auto level = [](int v) { return v == 0 ? 0 : 55 + v * 40; };
        return QColor(level(cube / 36), level((cube / 6) % 6), level(cube % 6));
    }
    // Runs in steps of 10 from 8 at index 232 to 238 at index 255.
    const int grey = 8 + (index - 232) * 10;
    return QColor(grey, grey, grey);
}

void TerminalView::setSelectionHintVisible(bool visible)
{
    // The label is made when first shown, so hiding a hint that was never shown creates nothing.
    if (visible && !m_hint) {
        m_hint = new QLabel(TerminalEditMenu::selectionHint(), this);
        m_hint->setObjectName(QStringLiteral("terminal-selection-hint"));
        m_hint->setAccessibleName(TerminalEditMenu::selectionHint());
        // Clicks and drags over the hint go to the terminal beneath it.
        m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_hint->setStyleSheet(QStringLiteral("QLabel { color: rgba(255,255,255,150); background: rgba(40,40,48,200);"
                                             " border-radius: 9px; padding: 4px 7px; font-size: 11px; }"));
        // No layout manages the label, so it needs its size before it can be placed against the
        // corner.
        m_hint->adjustSize();
    }
    if (m_hint) {
        m_hint->setVisible(visible);
        m_hint->move(width() - m_hint->width() - 8, height() - m_hint->height() - 8);
    }
}

// This is the size of the shown frame, which lags behind a resize until a frame of the new size is
// taken.
int TerminalView::rows() const
{
    return m_frame ? m_frame->rows : 0;
}

int TerminalView::columns() const
{
    return m_frame ? m_frame->columns : 0;
}

QPoint TerminalView::cellAt(QPointF point) const
{
    // At least 1, so that the upper bound of the clamp does not fall below 0 without a frame. With
    // cells of 8 x 16, the point (20, 40) is column 2, row 2.
    const int cols = std::max(columns(), 1);
    const int rowCount = std::max(rows(), 1);
    const int column = std::clamp(static_cast<int>(point.x() / m_cell.width()), 0, cols - 1);
    const int row = std::clamp(static_cast<int>(point.y() / m_cell.height()), 0, rowCount - 1);
    return QPoint(column, row);
}

void TerminalView::setFixedTerminalSize(int rows, int columns)
{
    // QSize holds columns as width and rows as height, the reverse of the order that resize and
    // the signal take.
    m_fixedTerminalSize = QSize(std::clamp(columns, 1, TerminalScreen::maximumSize),
                                std::clamp(rows, 1, TerminalScreen::maximumSize));
    m_emulator->resize(m_fixedTerminalSize->height(), m_fixedTerminalSize->width());
    Q_EMIT terminalResized(m_fixedTerminalSize->height(), m_fixedTerminalSize->width());
}

void TerminalView::updateGeometryInCells()
{
    if (m_fixedTerminalSize) return;
    // A partial cell at the edge is dropped: 805 pixels at 8 per cell give 100 columns.
    const int newColumns = std::max(1, static_cast<int>(width() / m_cell.width()));
    const int newRows = std::max(1, static_cast<int>(height() / m_cell.height()));
    // Many small size changes leave the cell count as it is, and then neither the emulator nor the
    // listeners are told.
    if (m_frame && newColumns == m_frame->columns && newRows == m_frame->rows) return;
    m_emulator->resize(newRows, newColumns);
    Q_EMIT terminalResized(std::clamp(newRows, 1, TerminalScreen::maximumSize),
                           std::clamp(newColumns, 1, TerminalScreen::maximumSize));
}

void TerminalView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The image was made for the old size, so it is marked invalid before ensureBacking runs.
    m_backingValid = false;
    ensureBacking();
    updateGeometryInCells();
    if (m_hint) m_hint->move(width() - m_hint->width() - 8, height() - m_hint->height() - 8);
    update();
}

void TerminalView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The callback may come after the view is gone; the weak reference then fails to lock and
    // nothing is scrolled.
    const std::weak_ptr<bool> alive = m_alive;
    m_follow.open([this, alive] {
        if (alive.lock()) scrollToBottom();
    });
    setFocus(Qt::OtherFocusReason);
}

void TerminalView::hideEvent(QHideEvent* event)
{
    // Ends what showEvent opened, so a hidden view is not scrolled by it and the next showing
    // starts afresh.
    m_follow.cancel();
    QWidget::hideEvent(event);
}

} // namespace tolvane
