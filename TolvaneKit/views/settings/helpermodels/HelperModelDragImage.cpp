#include "TolvaneKit/views/settings/helpermodels/HelperModelDragImage.h"

#include "TolvaneKit/design/FilterableLook.h"

#include <QtGui/QPainter>

namespace tolvane {

HelperModelDragImage::HelperModelDragImage(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus
                         | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("helper-model-drag-image"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture covers every pixel: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void HelperModelDragImage::showRow(QWidget* row, QPoint globalTopLeft)
{
    m_picture = row->grab();
    setPalette(row->palette());
    resize(row->size());
    move(globalTopLeft);
    if (isVisible()) update();
    else show();
}

void HelperModelDragImage::moveTo(QPoint globalTopLeft)
{
    if (pos() != globalTopLeft) move(globalTopLeft);
}

void HelperModelDragImage::dismiss()
{
    hide();
    m_picture = QPixmap();
}

void HelperModelDragImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.drawPixmap(0, 0, m_picture);
    // A thin edge lifts the picture off the list it floats over.
    painter.setPen(FilterableLook::withAlpha(FilterableLook::secondary(this), 0.35));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

HelperModelDragSlot::HelperModelDragSlot(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("helper-model-drag-slot"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void HelperModelDragSlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Opaque, so the row it stands in for does not show through.
    painter.fillRect(rect(), palette().window());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(FilterableLook::withAlpha(FilterableLook::secondary(this), 0.10));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace tolvane
