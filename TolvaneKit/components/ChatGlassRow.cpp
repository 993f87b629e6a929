/*
 * Wraps a content widget in a glass frame inset from the row's sides, optionally with an opaque
 * surface behind the content. The surface is a child of the glass but in no layout, so the row
 * keeps its geometry equal to the glass's through its own resize event and an event filter on the
 * glass.
 */
#include "TolvaneKit/components/ChatGlassRow.h"

#include "TolvaneKit/components/ChatGlassFrame.h"
#include "TolvaneKit/components/WorkingPulseSurface.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>

namespace tolvane {

namespace {
constexpr qreal kRowRadius = 14;
} // namespace

ChatGlassRow::ChatGlassRow(QWidget* content, bool solid, QWidget* parent)
    : QWidget(parent)
    , m_glass(new ChatGlassFrame(ChatGlassFrame::Shape::roundedRectangle, kRowRadius, this))
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 0, 12, 0);
    outer->addWidget(m_glass);
    m_glass->setContentMargins(12, 6, 12, 6);
    if (solid) {
        m_surface = new WorkingPulseSurface(std::nullopt, m_glass);
        m_surface->setCornerRadius(kRowRadius);
        m_surface->lower();
        // The surface must follow the size of the glass, which the outer layout sets, so the row
        // watches the glass itself.
        m_glass->installEventFilter(this);
    }
    m_glass->setContent(content);
    // Lowered again once the content is in, giving the order surface, content, outline from bottom
    // to top.
    if (m_surface) m_surface->lower();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

ChatGlassRow* ChatGlassRow::solidRow(QWidget* content, QWidget* parent)
{
    return new ChatGlassRow(content, true, parent);
}

void ChatGlassRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_surface) m_surface->setGeometry(m_glass->rect());
}

bool ChatGlassRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_glass && event->type() == QEvent::Resize && m_surface) m_surface->setGeometry(m_glass->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvane
