#pragma once
// Where a dragged helper row would land: a 7-point accent dot and a 2-point
// accent bar across the list's width, in the gap between two rows. It is not
// a widget of its own: the list draws it in its own paint, under the rows and
// in a gap none of them covers, so a drag move changes no child's geometry;
// it only repaints the indicator's old and new rectangles. objectName
// "helper-model-drop-indicator". The dot is drawn once per scale and accent
// colour and then copied; the bar is filled row by row, each device row with
// the accent at the share of it the bar covers (what antialiasing draws),
// worked out once over the list's background (its palette's window colour,
// which the gaps show, as the rows fill with it): a move blends no picture
// across the list's width. Main thread.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

class QPainter;
class QWidget;

namespace tolvane {

namespace HelperModelDropBar {
/// The dot's width and the bar's thickness, in points.
inline constexpr int dotWidth = 7;
inline constexpr double thickness = 2;
/// One device row the bar touches: its top and height in points from the
/// indicator's top, and the share of the row the bar covers (0 to 1].
struct Row {
    double top = 0;
    double height = 0;
    double coverage = 0;
};
/// The rows of the bar, centred in the indicator's height, at `ratio` device
/// pixels a point (a ratio of 0 or less is taken as 1).
QList<Row> rows(qreal ratio);
/// What a row `coverage` covers shows: `accent` over an opaque `background`
/// worked out once (an opaque colour, so the fill blends nothing), or over a
/// background that is not opaque the accent at that share, blended as it is drawn.
QColor barColour(const QColor& accent, const QColor& background, double coverage);
} // namespace HelperModelDropBar

class HelperModelDropIndicator final : public QObject {
    Q_OBJECT
public:
    static constexpr int height = 9;
    /// Belongs to `list`, whose rectangles `geometry` is in.
    explicit HelperModelDropIndicator(QWidget* list);

    bool isVisible() const { return m_visible; }
    /// Where it is drawn in the list; kept while hidden.
    QRect geometry() const { return m_geometry; }

    /// Shows it at `rect` and marks what changed on the list for repainting.
    void place(const QRect& rect);
    /// Hides it and marks its rectangle for repainting.
    void hide();
    /// Draws it with `painter` (on the list) when it shows, and leaves the
    /// painter clipped to its rectangle (the list's paint draws nothing after it).
    void paint(QPainter& painter);

private:
    /// A row of the bar, in points from the indicator's top, with what it shows.
    struct BarRow {
        double top;
        double height;
        QColor colour;
    };
    void prepare(const QColor& accent, const QColor& background, qreal ratio);

    QWidget* m_list;
    QRect m_geometry;
    bool m_visible = false;
    /// The dot at the current scale and colour: a move copies it unchanged.
    QPixmap m_dot;
    QColor m_drawnAccent;
    QColor m_drawnBackground;
    QList<BarRow> m_barRows;
};

} // namespace tolvane
