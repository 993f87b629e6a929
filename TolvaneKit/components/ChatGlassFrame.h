#pragma once
// A view on chat glass (see ChatGlass): material and tint behind the content,
// cut to a capsule or a rounded rectangle, and the outline over it.

#include <QtWidgets/QWidget>

class QPainterPath;

namespace tolvane {

class ChatGlassFrame : public QWidget {
    Q_OBJECT
public:
    enum class Shape { capsule, roundedRectangle };

    explicit ChatGlassFrame(Shape shape, qreal cornerRadius = 0, QWidget* parent = nullptr);

    /// Puts `content` on the glass (laid out with the frame's margins).
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    void setContentMargins(int left, int top, int right, int bottom);
    /// The glass outline as a path in frame coordinates.
    QPainterPath shapePath() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Outline;

    Shape m_shape;
    qreal m_radius;
    QWidget* m_content = nullptr;
    Outline* m_outline = nullptr;
};

} // namespace tolvane
