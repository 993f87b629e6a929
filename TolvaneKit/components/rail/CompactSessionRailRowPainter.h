#pragma once
// Lays out, paints and hit-tests the text block of one session rail row
// (`CompactSessionRailRow`) for a given width: the title line (title, status
// dot, relative time), the status line (status word or restarting indicator,
// machine, CLI, model, marks), the type chip, restart controls and texts,
// the continuity line and the notes.
//
// Width is given away in a fixed order: the marks, the status word and the
// time keep their size; the detail and model texts truncate first, then the
// machine name; the title truncates before the time.
//
// A layout is a list of named pieces (the identifiers of the parts), so the
// delegate paints only what a layout holds and tests read what was placed.

#include "TolvaneKit/models/rail/CompactSessionRailRow.h"
#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <functional>
#include <optional>

class QPainter;

namespace tolvane {

class CompactSessionRailRowPainter {
public:
    enum class Kind {
        title, statusDot, time, statusWord, restarting, separator, machineIcon, machineName, detail, model,
        resumeBadge, updateMark, handoffMark, attachedMark, typeChip, restartNowButton, feedback, restartState,
        resumeButton, continuity, note,
    };
    struct Piece {
        Kind kind;
        QString id;
        QRectF rect;
        QString text;
    };
    struct Layout {
        double width = 0;
        double height = 0;
        QList<Piece> pieces;
        /// The piece with this identifier, if placed.
        const Piece* find(const QString& id) const;
        const Piece* find(Kind kind) const;
    };
    /// What moves while a row is drawn.
    struct Motion {
        qint64 wallMs = 0;
        /// Gate active and surface visible.
        bool active = true;
        bool reduceMotion = false;
    };
    /// Draws a machine icon identifier into a square (the rail passes 13).
    using MachineIconPainter = std::function<void(QPainter&, const QRectF&, const QString& identifier, const QColor&)>;

    static QFont titleFont(std::optional<double> titleSizeOverride = std::nullopt);
    static QFont detailFont(QFont::Weight weight = QFont::Normal);
    static QFont captionFont(QFont::Weight weight = QFont::Normal);

    /// The update and pin colours of the appearance.
    static QColor updateBlue(ColorScheme scheme);
    static QColor pinColor();
    static QColor feedbackBlue();

    /// Places every part of `row` in a block `width` wide with its top-left
    /// at (0, 0); `now` gives the shown relative time.
    static Layout layout(const CompactSessionRailRow& row, double width, const QDateTime& now,
                         std::optional<double> titleSizeOverride = std::nullopt);
    /// The same with the shown relative time already worked out (what
    /// `CompactSessionRailRow::shownRelativeTime` gives for that time).
    static Layout layout(const CompactSessionRailRow& row, double width, const QDateTime& now, const QString& shownTime,
                         std::optional<double> titleSizeOverride = std::nullopt);
    /// The height `layout` gives the row at `width`, without placing or
    /// shaping its texts (only wrapped lines are measured): what a list's
    /// size hints ask of every row.
    static double height(const CompactSessionRailRow& row, double width);

    /// Paints a layout at `origin`.
    static void paint(QPainter& painter, const QPointF& origin, const CompactSessionRailRow& row, const Layout& layout,
                      ColorScheme scheme, const Motion& motion, const MachineIconPainter& machineIcon = {});

    /// The slowest frame rate that still looks smooth for each kind of
    /// motion, as milliseconds between frames: a breathing working dot
    /// (1.4 s cycle), the glow's fade, the shimmer band and a spinner's spoke
    /// step need eight frames a second, a calm dot four. They share one beat
    /// (every period a multiple of the working dot's), so whatever moves on
    /// screen is repainted in one wake-up of the list, eight a second at most.
    static constexpr int workingDotFrameMs = 125;
    static constexpr int calmDotFrameMs = 2 * workingDotFrameMs;
    static constexpr int shimmerFrameMs = workingDotFrameMs;
    static constexpr int spinnerFrameMs = workingDotFrameMs;
    static constexpr int glowFrameMs = workingDotFrameMs;

    /// One moving rectangle and the time between its frames.
    struct Moving {
        QRectF rect;
        int frameMs = 0;
    };
    /// What moves in this row while animations run (status dot, shimmering
    /// word, spinners), relative to the layout.
    static QList<Moving> moving(const CompactSessionRailRow& row, const Layout& layout, const Motion& motion);
    /// The rectangles of `moving`.
    static QList<QRectF> movingRects(const CompactSessionRailRow& row, const Layout& layout, const Motion& motion);

    /// The interactive piece under `point` (relative to the layout): the
    /// update mark, the handoff mark, the restart-now button or "Resume it".
    static const Piece* hitTest(const Layout& layout, const QPointF& point);

    /// Draws the fallback picture of a machine icon identifier.
    static void paintMachineIcon(QPainter& painter, const QRectF& rect, const QString& identifier, const QColor& color);
};

} // namespace tolvane
