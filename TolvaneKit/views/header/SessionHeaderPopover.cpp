/*
 * Frames a content widget in a popup beside its anchor and turns each hide into a dismissed
 * signal.
 */
#include "TolvaneKit/views/header/SessionHeaderPopover.h"

#include "TolvaneKit/components/DynamicColor.h"
#include "TolvaneKit/components/PopupPlacement.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>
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
    // Captures a copy of the colour, as the callback can outlive the caller's reference.
    Appearance::follow(this, [this, fill] {
        QPalette p = palette();
        p.setColor(QPalette::Window, fill.resolve(this));
        setPalette(p);
    });
}

void SessionHeaderPopover::open()
{
    // The size must be settled before placement, which works from it. With the anchor gone, the
    // popup still opens, but unplaced.
    adjustSize();
    if (m_anchor) PopupPlacement::keepBeside(this, PopupPlacement::globalRect(m_anchor), PopupPlacement::Side::below, 0);
    show();
    raise();
}

void SessionHeaderPopover::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(RedesignPalette::line2.resolve(this));
    // A one-pixel outline covers one pixel more than the rectangle's size, so 200 by 100 is drawn
    // as 199 by 99.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SessionHeaderPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    Q_EMIT dismissed();
}

} // namespace tolvane
