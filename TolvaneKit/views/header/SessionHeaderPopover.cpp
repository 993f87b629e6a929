#include "TolvaneKit/views/header/SessionHeaderPopover.h"

#include "TolvaneKit/components/DynamicColor.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SessionHeaderPopover::SessionHeaderPopover(QWidget* content, const DynamicColor& background, QWidget* anchor)
    : QFrame(anchor, Qt::Popup)
    , m_content(content)
    , m_anchor(anchor)
{
    auto* layout = new QVBoxLayout(this);
    // One point inside the hairline border drawn around the content.
    layout->setContentsMargins(1, 1, 1, 1);
    if (content) layout->addWidget(content);
    setAutoFillBackground(true);
    const DynamicColor fill = background;
    Appearance::follow(this, [this, fill] {
        QPalette p = palette();
        p.setColor(QPalette::Window, fill.resolve(this));
        setPalette(p);
    });
}

void SessionHeaderPopover::open()
{
    adjustSize();
    QPoint at;
    if (m_anchor) {
        at = m_anchor->mapToGlobal(QPoint(0, m_anchor->height()));
        if (const QScreen* screen = m_anchor->screen()) {
            const QRect area = screen->availableGeometry();
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
            at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
        }
    }
    move(at);
    show();
    raise();
}

void SessionHeaderPopover::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(RedesignPalette::line2.resolve(this));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SessionHeaderPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    Q_EMIT dismissed();
}

} // namespace tolvane
