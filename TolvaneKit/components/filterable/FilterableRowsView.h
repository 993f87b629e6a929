#pragma once
// The list view under every filterable body. It leaves the navigation keys
// (arrows, Return, Escape) to the list container, which owns the highlight,
// tracks the pressed row for the hover look, and can size itself to its
// content instead of scrolling.

#include <QtWidgets/QListView>

namespace tolvane {

class FilterableRowsView final : public QListView {
    Q_OBJECT
public:
    explicit FilterableRowsView(QWidget* parent = nullptr);

    int pressedRow() const { return m_pressedRow; }
    /// Grow to the content's height and never scroll (a plain stack).
    void setFitsContent(bool fits);
    bool fitsContent() const { return m_fitsContent; }
    /// Height of all rows.
    int contentHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void updateGeometries() override;

private:
    int m_pressedRow = -1;
    bool m_fitsContent = false;
};

} // namespace tolvane
