#pragma once
// Rows that wrap at the available width: children at their ideal size, top
// aligned, `spacing` between neighbours and between rows; a child that is
// wider than the width starts its own row unshrunk. No cache: every pass
// measures again.

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtWidgets/QLayout>

#include <limits>

namespace tolvane {

class RailFlowLayout : public QLayout {
    Q_OBJECT
public:
    struct Arrangement {
        QSizeF size;
        QList<QPointF> origins;
    };

    explicit RailFlowLayout(double spacing, QWidget* parent = nullptr);
    ~RailFlowLayout() override;

    /// The pure rule over child sizes (infinite width: one row).
    static Arrangement arrange(double width, const QList<QSizeF>& sizes, double spacing);

    double flowSpacing() const { return m_spacing; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSizeF> childSizes() const;

    double m_spacing;
    QList<QLayoutItem*> m_items;
};

} // namespace tolvane
