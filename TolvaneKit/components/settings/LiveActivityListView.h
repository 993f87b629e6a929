#pragma once
// The scrolling list of the live activity panel: one painted line per row of
// a `LiveActivityModel` (no widget per line), drawn by its delegate. Lines
// that arrive at the head while the list is at its top move the shown lines
// down by blitting them and paint only the new lines; while the owner has
// scrolled down, the shown lines stay where they are and nothing repaints.
// Lines leaving at the tail repaint only if they were on screen. A reset
// repaints everything. The list paints its own background (the console
// panel), which lets it move lines by blitting. Main thread.

#include <QtWidgets/QAbstractScrollArea>

class QAbstractItemModel;

namespace tolvane {

class LiveActivityLineDelegate;

class LiveActivityListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LiveActivityListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return m_model; }
    /// Takes over `delegate` (the view becomes its parent).
    void setDelegate(LiveActivityLineDelegate* delegate);
    LiveActivityLineDelegate* delegate() const { return m_delegate; }
    int lineHeight() const { return m_lineHeight; }
    /// The rectangle of `row` in viewport coordinates.
    QRect rowRect(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateRange();
    void inserted(int first, int last);
    void removed(int first, int last);

    QAbstractItemModel* m_model = nullptr;
    LiveActivityLineDelegate* m_delegate = nullptr;
    int m_lineHeight = 20;
};

} // namespace tolvane
