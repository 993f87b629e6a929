#include "TolvaneKit/views/settings/helpermodels/HelperModelDropIndicator.h"

#include "TolvaneKit/design/FilterableLook.h"

#include <QtGui/QPainter>

namespace tolvane {

HelperModelDropIndicator::HelperModelDropIndicator(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("helper-model-drop-indicator"));
    setAccessibleName(QStringLiteral("Drop indicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(height);
}

void HelperModelDropIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = FilterableLook::accent(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    const double mid = height / 2.0;
    painter.drawEllipse(QRectF(0, mid - 3.5, 7, 7));
    painter.drawRect(QRectF(7, mid - 1, width() - 7, 2));
}

} // namespace tolvane
