/*
 * A label that keeps QLabel's text and sizing but paints itself as a capsule. The contents margins
 * enter the size hint and so become the capsule's padding, while paintEvent centres the text in
 * the whole rectangle.
 */
#include "TolvaneKit/views/sessionmodels/SubscriptionBadge.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

// text() is the class's static function, callable before the QLabel base exists. It hides
// QLabel::text(), which paintEvent therefore names in full.
SubscriptionBadge::SubscriptionBadge(QWidget* parent) : QLabel(text(), parent)
{
    setObjectName(QStringLiteral("model-subscription-badge"));
    setAccessibleName(text());
    setFont(DesignFont::system(10, QFont::DemiBold));
    setContentsMargins(6, 1, 6, 1);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SubscriptionBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = RedesignPalette::accent.resolve(this);
    fill.setAlphaF(0.15);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.fillPath(path, fill);
    p.setFont(font());
    p.setPen(RedesignPalette::accent.resolve(this).darker(135));
    p.drawText(rect(), Qt::AlignCenter, QLabel::text());
}

} // namespace tolvane
