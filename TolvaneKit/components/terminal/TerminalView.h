#pragma once
// The terminal emulator view: draws the newest frame of a `TerminalEmulator`
// (taken at most once per 16 ms, repainting only the rows that changed), keeps
// its own selection across the scrollback, scrolls the scrollback, and turns
// keys, pastes, clicks and wheel motion into input for the program.
//
// Pointer rules while the program reports the mouse (tmux's mouse mode,
// full-screen programs): a press held back until release or a 4-pixel drag (a
// click reaches the program as press and release; a drag selects locally);
// double and triple clicks select a word and a line; the wheel goes to the
// program on the alternate screen (32 pixels per wheel step) and to the
// scrollback otherwise. Shift is never reported, so Shift-drag and
// Shift-wheel always act locally. A link the program marks shows its address
// as the tool tip and opens on Ctrl+click.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/terminal/TerminalEmulator.h"
#include "TolvaneKit/models/terminal/TerminalScrollAccumulator.h"
#include "TolvaneKit/models/terminal/TerminalSelection.h"
#include "TolvaneKit/models/terminal/TerminalViewportFollowState.h"
#include "TolvaneKit/models/terminal/TerminalWheelRoute.h"

#include <QtCore/QPointF>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtGui/QRawFont>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

class QLabel;
class QTimer;
class QMenu;
class QMimeData;

namespace tolvane {

class Clock;
class URLOpener;

class TerminalView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 frameIntervalMs = 16;
    /// Painting of one frame's changed rows yields to the event loop after
    /// this much work (at least one row per turn); the next frame is taken
    /// once the current one is painted.
    static constexpr qint64 defaultPaintSliceNs = 2'000'000;
    /// A frame whose painting took more than one turn spaces the next take
    /// by this many times its painting time (up to `slowFrameIntervalMs`),
    /// so a flood of output leaves the window time for everything else: at
    /// most a sixth of the main thread goes to drawing it, about 30 frames a
    /// second for a 200 x 50 screen that is new at every take.
    static constexpr qint64 paintDutyFactor = 6;
    static constexpr qint64 slowFrameIntervalMs = 100;
    static constexpr double dragThreshold = 4.0;
    static constexpr double applicationWheelRowHeight = 32.0;
    static const QColor defaultBackground; ///< rgb(0.1, 0.1, 0.12)

    /// The view does not own the emulator.
    explicit TerminalView(TerminalEmulator* emulator, Clock* clock = nullptr, QWidget* parent = nullptr);
    ~TerminalView() override;

    TerminalEmulator* emulator() const { return m_emulator; }

    // ---- Appearance -----------------------------------------------------------
    void setColors(const QColor& background, const QColor& foreground);
    /// Colours 0 to 15.
    void setAnsiPalette(const std::array<QColor, 16>& colors);
    QColor resolve(const TerminalColor& color, bool foreground) const;
    QSizeF cellSize() const { return m_cell; }
    /// The hint over the bottom-right corner that tells how to select, copy
    /// and paste (off until a terminal tab turns it on).
    void setSelectionHintVisible(bool visible);
    QLabel* selectionHintLabel() const { return m_hint; }

    // ---- Geometry and scrolling ---------------------------------------------
    int rows() const;
    int columns() const;
    /// Screen cell under a point of the view, clamped to the screen.
    QPoint cellAt(QPointF point) const;
    /// Line number shown in the top row (see `TerminalSelection`).
    qint64 firstVisibleLine() const;
    /// How many lines the view is scrolled back from the newest output.
    int scrollOffset() const { return m_scrollOffset; }
    void scrollUp(int lines);
    void scrollDown(int lines);
    void scrollToBottom();

    // ---- Selection -------------------------------------------------------------
    bool hasActiveSelection() const { return m_selection.isActive(); }
    QString selectedText() const;
    void selectAll();
    void clearSelection();
    const TerminalSelection& selection() const { return m_selection; }

    // ---- Input -------------------------------------------------------------------
    /// Whether program mouse reporting is honoured at all (on by default).
    bool allowMouseReporting() const { return m_allowMouseReporting; }
    void setAllowMouseReporting(bool allow) { m_allowMouseReporting = allow; }
    /// True when the program reports the mouse and the view lets it.
    bool mouseReportingActive() const;
    /// Types text into the program as one paste.
    void pasteText(const QString& text);
    /// The clipboard's files and images go to `onAttachmentPaste` when it is
    /// set; otherwise its text is pasted.
    void pasteFromClipboard();
    /// Keeps the terminal at this size whatever the widget's size (a player).
    void setFixedTerminalSize(int rows, int columns);
    /// Keys and mouse events are discarded (a player).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // ---- Links ---------------------------------------------------------------------
    /// Where Ctrl+click on a link the program marked (OSC 8) opens it; only
    /// "http", "https" and "mailto" links leave (see `URLOpener`). None: links
    /// are shown but not opened.
    void setLinkOpener(URLOpener* opener) { m_linkOpener = opener; }
    /// The address of the link under a point of the view (empty when none).
    QString linkAt(QPointF point) const;
    /// The link under the pointer, shown as the view's tool tip.
    const QString& hoveredLink() const { return m_hoveredLink; }

    std::function<void(const QString& message)> onClipboardError;
    std::function<void(const QMimeData& data)> onAttachmentPaste;
    /// Called before each input that the view sends to the program.
    std::function<void()> onDirectInput;

    /// Builds the edit menu for this view (owned by the caller).
    QMenu* makeEditMenu(QWidget* parent);

    // ---- Frames -------------------------------------------------------------------
    /// Takes the newest frame now if 16 ms passed since the last take, else
    /// once they have.
    void requestFrame();
    const TerminalFramePtr& shownFrame() const { return m_frame; }
    /// Rows drawn again by the last take (for checks of partial repaint).
    int lastRepaintedRows() const { return m_lastRepaintedRows; }
    /// Rows the last take moved within the image instead of drawing them
    /// again (output that scrolled).
    int lastMovedRows() const { return m_lastMovedRows; }
    int frameTakes() const { return m_frameTakes; }
    /// Rows drawn again since the view was made.
    qint64 rowsPainted() const { return m_rowsPainted; }
    /// True while rows of the shown frame still wait to be drawn.
    bool isPainting() const { return m_nextPending < m_pendingRows.size(); }
    /// Time from one take to the next: 16 ms, more after a costly frame.
    qint64 frameIntervalNowMs() const { return m_frameIntervalMs; }
    /// Work done per turn of the event loop while painting a frame.
    void setPaintSliceNs(qint64 nanoseconds) { m_paintSliceNs = std::max<qint64>(nanoseconds, 0); }
    /// Renders the view into an image without a window (benchmarks).
    const QImage& backingImage() const { return m_backing; }
    TerminalViewportFollowState& viewportFollow() { return m_follow; }

Q_SIGNALS:
    /// The terminal's size in cells changed.
    void terminalResized(int rows, int columns);
    /// The reader clicked or scrolled in the view.
    void readerInteracted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    void takeFrame();
    int moveScrolledRows(const TerminalFrame& frame, std::vector<int>& movedRows);
    void paintPendingRows();
    QRect rowRect(int row) const;
    void paintLine(QPainter& painter, const TerminalLine* line, int y);
    void ensureBacking();
    void updateGeometryInCells();
    void beginInput();
    TerminalLinePtr lineAt(qint64 number) const;
    TerminalCell cellNumberAt(QPointF point) const;
    int clickCountFor(const QMouseEvent* event);
    void sendClick(const QMouseEvent* press, const QMouseEvent* release);
    bool consumeWheel(QWheelEvent* event);
    void hoverAt(QPointF point);
    bool openLinkAt(QPointF point);

    TerminalEmulator* m_emulator;
    Clock* m_clock;
    TerminalFramePtr m_frame;
    /// What the backing image holds, row by row (null: not a line of the
    /// shown frame, draw it again).
    std::vector<TerminalLinePtr> m_paintedLines;
    int m_paintedCursorRow = -1;
    /// Rows of the shown frame still to be drawn, from `m_nextPending` on.
    std::vector<int> m_pendingRows;
    std::size_t m_nextPending = 0;
    QTimer* m_paintTimer = nullptr;
    bool m_frameWanted = false;
    qint64 m_paintSliceNs = defaultPaintSliceNs;
    qint64 m_rowsPainted = 0;
    qint64 m_framePaintNs = 0;
    int m_frameSlices = 0;
    qint64 m_frameIntervalMs = frameIntervalMs;
    int m_lastMovedRows = 0;
    QImage m_backing;
    bool m_backingValid = false;
    QFont m_font;
    QFont m_boldFont;
    /// Regular, bold, italic, bold italic: the font, its raw form and the
    /// glyphs of printable ASCII, so plain text is drawn as glyph runs on
    /// the cell grid without text layout.
    struct Face {
        QFont font;
        QRawFont raw;
        std::array<quint32, 95> ascii{};
        bool usable = false;
        /// Reused for every plain run drawn with this face (its raw font set).
        QGlyphRun run;
    };
    std::vector<quint32> m_glyphScratch;
    std::vector<QPointF> m_positionScratch;
    std::array<Face, 4> m_faces;
    QSizeF m_cell{8, 16};
    qreal m_ascent = 12;
    QColor m_background;
    QColor m_foreground{Qt::white};
    std::array<QColor, 16> m_palette;
    qint64 m_lastTakeMs = -1'000'000;
    bool m_takeScheduled = false;
    int m_lastRepaintedRows = 0;
    int m_frameTakes = 0;
    int m_scrollOffset = 0;
    TerminalScrollAccumulator m_baseAccumulator;
    TerminalScrollAccumulator m_wheelAccumulator;
    std::optional<TerminalWheelRoute> m_activeRoute;
    TerminalSelection m_selection;
    bool m_allowMouseReporting = true;
    bool m_readOnly = false;
    std::optional<QSize> m_fixedTerminalSize; // columns × rows
    // Pointer state.
    struct HeldPress {
        QPointF position;
        Qt::KeyboardModifiers modifiers;
    };
    std::optional<HeldPress> m_deferredDown;
    bool m_selecting = false;
    bool m_baseDragging = false;
    int m_clickCount = 0;
    quint64 m_lastClickTime = 0;
    QPoint m_lastClickCell{-1, -1};
    TerminalViewportFollowState m_follow;
    QLabel* m_hint = nullptr;
    URLOpener* m_linkOpener = nullptr;
    QString m_hoveredLink;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    CancellationToken m_takeWait; // the wait before a deferred take; ended with the view
};

} // namespace tolvane
