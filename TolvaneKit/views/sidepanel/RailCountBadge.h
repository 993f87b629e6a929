#pragma once
// The count badge: nothing (hidden, no space) for 0 or less, the number for
// 1 to 99, "99+" from 100; 10 pt bold accent ink on an accent capsule at
// least 16 by 16 pt.

#include <QtWidgets/QWidget>

class QPainter;

namespace tolvane {

class RailCountBadge : public QWidget {
    Q_OBJECT
public:
    explicit RailCountBadge(qint64 count = 0, QWidget* parent = nullptr);

    qint64 count() const { return m_count; }
    void setCount(qint64 count);
    /// "", "1"…"99", "99+".
    static QString text(qint64 count);
    static QSize size(qint64 count);
    static void paint(QPainter& painter, const QRectF& rect, qint64 count, const QWidget* widget);

    QSize sizeHint() const override { return size(m_count); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_count = 0;
};

} // namespace tolvane
