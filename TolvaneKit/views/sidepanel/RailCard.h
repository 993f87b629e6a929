#pragma once
// The side panel's card: content padded 12 pt, full width, on a group-filled
// rounded rectangle (radius 14) outlined 1 pt in the line colour inside its
// edge. Delegates paint the same card through `paint`.

#include <QtWidgets/QWidget>

class QPainter;
class QVBoxLayout;

namespace tolvane {

class RailCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 12;
    static constexpr qreal cornerRadius = 14;

    explicit RailCard(QWidget* content = nullptr, QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return m_layout; }
    /// Draws the card's fill and outline in `rect` for the scheme of `widget`.
    static void paint(QPainter& painter, const QRectF& rect, const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};

} // namespace tolvane
