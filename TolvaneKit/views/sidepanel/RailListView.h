#pragma once
// A side panel list inside the panel's scroll area: as tall as its rows (no
// scroll bars of its own, so the panel scrolls and only the exposed rows are
// painted), transparent, no selection, painting through its delegate. A
// click or Return on a row reports it (`rowActivated`). `paintCount` counts
// the viewport's paints (tests and the benchmark).

#include <QtWidgets/QListView>

namespace tolvane {

class RailListView : public QListView {
    Q_OBJECT
public:
    RailListView(QAbstractItemModel* model, QAbstractItemDelegate* delegate, const QString& objectName,
                 QWidget* parent = nullptr);

    /// The rectangle of row `index` in this widget's coordinates.
    QRect rowRect(int index) const;
    int paintCount() const { return m_paints; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void rowActivated(int row);

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    /// Sets the height to the rows' and lays them out again.
    void fitHeight();

private:
    int m_paints = 0;
};

} // namespace tolvane
