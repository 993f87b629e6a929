#pragma once
// Lays the cells of a markdown table out as a grid: items in row-major
// order, every column as wide as its widest cell's ideal width up to a cap,
// every row as high as its tallest cell at its column's width. The size is
// the sum of the column widths by the sum of the row heights whatever room
// the parent offers (a wider table scrolls sideways). Cells are measured
// once per change of the items, never while being placed.

#include <QtWidgets/QLayout>

#include <optional>
#include <vector>

namespace tolvane {

class MarkdownTableLayout final : public QLayout {
public:
    struct Metrics {
        std::vector<int> columnWidths;
        std::vector<int> cellHeights;
        std::vector<int> rowHeights;
        bool operator==(const Metrics&) const = default;

        /// Row heights derived from the cell heights (row i div columns).
        static Metrics make(int columnCount, std::vector<int> columnWidths, std::vector<int> cellHeights);
    };

    /// A column count below 1 is taken as 1.
    MarkdownTableLayout(int columnCount, int maximumColumnWidth, QWidget* parent = nullptr);
    ~MarkdownTableLayout() override;

    int columnCount() const { return m_columnCount; }
    int maximumColumnWidth() const { return m_maximumColumnWidth; }
    const Metrics& metrics() const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    Metrics measure() const;

    int m_columnCount;
    int m_maximumColumnWidth;
    QList<QLayoutItem*> m_items;
    mutable std::optional<Metrics> m_cache;
};

} // namespace tolvane
