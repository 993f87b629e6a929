#pragma once
// A list of side panel rows inside the panel's scroll area: as tall as its
// rows (no scroll bars of its own), painting only through the delegate. A
// click or Return on a row reports it (`rowActivated`). `paintCount`
// counts the viewport's paints (tests and the benchmark).

#include <QtWidgets/QListView>

namespace tolvane {

class RailRowModel;
struct RailRow;

class RailRowList : public QListView {
    Q_OBJECT
public:
    RailRowList(RailRowModel* model, const QString& objectName, QWidget* parent = nullptr);

    RailRowModel* rowModel() const { return m_model; }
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

private:
    void fitHeight();

    RailRowModel* m_model;
    int m_paints = 0;
};

} // namespace tolvane
