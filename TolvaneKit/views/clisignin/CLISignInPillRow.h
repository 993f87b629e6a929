#pragma once
// Lays a group of pills out in one row, 8 apart and centred vertically, when
// they fit the width; otherwise stacks them, 8 apart and aligned to the
// leading edge. Pills keep their own size either way.

#include <QtWidgets/QLayout>

namespace tolvane {

class CLISignInPillRow : public QLayout {
    Q_OBJECT
public:
    static constexpr int gap = 8;

    explicit CLISignInPillRow(QWidget* parent = nullptr);
    ~CLISignInPillRow() override;

    /// Whether the last geometry stacked the pills.
    bool stacked() const { return m_stacked; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> visibleItems() const;
    int rowWidth() const;

    QList<QLayoutItem*> m_items;
    bool m_stacked = false;
};

} // namespace tolvane
