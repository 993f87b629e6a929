/*
 * Shows a content widget on glass by splitting the painting between two widgets. The frame paints
 * the background in its own paint event, the content sits in its layout, and a transparent child
 * paints the outline above both. Both painters use shapePath, so fill and outline share one shape.
 * The outline child has to stay topmost, which is why several methods raise it.
 */
#include "TolvaneKit/components/ChatGlassFrame.h"

#include "TolvaneKit/components/ChatGlass.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

namespace tolvane {

/// The outline drawn over the content (children draw over their parent, so it is its own top layer).
class ChatGlassFrame::Outline final : public QWidget {
public:
    explicit Outline(ChatGlassFrame* frame)
        : QWidget(frame)
        , m_frame(frame)
    {
        // This layer covers the whole frame, so without the attribute it would take the clicks
        // meant for the content.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        ChatGlass::paintOutline(painter, m_frame->shapePath(), Appearance::of(this));
    }

private:
    ChatGlassFrame* m_frame;
};

ChatGlassFrame::ChatGlassFrame(Shape shape, qreal cornerRadius, QWidget* parent)
    : QWidget(parent)
    , m_shape(shape)
    , m_radius(cornerRadius)
{
    m_outline = new Outline(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Colours are looked up while painting, so a repaint is enough, but the outline is a separate
    // widget and needs its own.
    connect(Appearance::instance(), &Appearance::changed, this, [this] {
        update();
        m_outline->update();
    });
}

void ChatGlassFrame::setContent(QWidget* content)
{
    // The previous content leaves only the layout: it is neither hidden nor deleted here and stays
    // a child of the frame.
    if (m_content) layout()->removeWidget(m_content);
    m_content = content;
    if (m_content) layout()->addWidget(m_content);
    m_outline->raise();
}

void ChatGlassFrame::setContentMargins(int left, int top, int right, int bottom)
{
    layout()->setContentsMargins(left, top, right, bottom);
}

QPainterPath ChatGlassFrame::shapePath() const
{
    QPainterPath path;
    const QRectF bounds = rect();
    // A capsule ignores the stored radius: a frame 40 high gets corners of 20.
    const qreal radius = m_shape == Shape::capsule ? bounds.height() / 2 : m_radius;
    path.addRoundedRect(bounds, radius, radius);
    return path;
}

void ChatGlassFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ChatGlass::paintBackground(painter, shapePath(), Appearance::of(this));
}

void ChatGlassFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The outline is in no layout, so its size must be set by hand.
    m_outline->setGeometry(rect());
    m_outline->raise();
}

bool ChatGlassFrame::event(QEvent* event)
{
    // The null test matters during construction, when adding the outline itself sends this event
    // before m_outline is assigned.
    if (event->type() == QEvent::ChildAdded && m_outline) m_outline->raise();
    return QWidget::event(event);
}

} // namespace tolvane
