#pragma once
// Lines up its items left to right and wraps to a new row when the next one
// would pass the width; `spacing` between neighbours and between rows. An
// item at the start of a row is never moved down, however wide. Rows are
// top-aligned; every item keeps its size hint. Nothing is cached.

#include <QtWidgets/QLayout>

namespace tolvane {

class AskCardFlowLayout final : public QLayout {
public:
    struct Arrangement {
        QSize size;
        QList<QPoint> origins;
    };
    /// The rows of items of `sizes` in `width` (unbounded when negative).
    static Arrangement arrange(const QList<QSize>& sizes, int width, int spacing);

    explicit AskCardFlowLayout(QWidget* parent = nullptr, int spacing = 8);
    ~AskCardFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    QList<QSize> sizes() const;
    int m_gap;
    QList<QLayoutItem*> m_items;
};

} // namespace tolvane
