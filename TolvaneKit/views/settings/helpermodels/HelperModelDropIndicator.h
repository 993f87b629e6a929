#pragma once
// Where a dragged helper row would land: a 7-point accent dot and a 2-point
// accent bar across the list's width, in the gap between two rows. It is not
// a widget of its own: the list draws it in its own paint, under the rows and
// in a gap none of them covers, so a drag move changes no child's geometry;
// it only repaints the indicator's old and new rectangles. objectName
// "helper-model-drop-indicator". Drawn once per width, scale and accent
// colour and then copied. Main thread.

#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

class QPainter;
class QWidget;

namespace tolvane {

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
    /// Draws it with `painter` (on the list) when it shows.
    void paint(QPainter& painter);

private:
    QWidget* m_list;
    QRect m_geometry;
    bool m_visible = false;
    /// The drawing at the current width, scale and colour: a move copies it unchanged.
    QPixmap m_drawn;
    QColor m_drawnAccent;
};

} // namespace tolvane
