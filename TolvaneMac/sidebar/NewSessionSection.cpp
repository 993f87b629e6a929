/*
 * Paints a capsule button by hand and turns a click into setShowNewSession(true) on the fleet
 * object. One rectangle, capsule(), serves both the painting and the hit test, so the padding
 * strip below it neither draws nor reacts to clicks.
 */
#include "TolvaneMac/sidebar/NewSessionSection.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneMac/app/FleetOps.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

NewSessionSection::NewSessionSection(TmuxStore& store, FleetOps& ops, QWidget* parent)
    : QAbstractButton(parent), m_ops(ops)
{
    Q_UNUSED(store);
    setObjectName(QStringLiteral("rail-new-session"));
    setAccessibleName(QStringLiteral("New session"));
    setText(QStringLiteral("New session"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont label = font();
    label.setPixelSize(15);
    label.setWeight(QFont::Medium);
    setFont(label);
    connect(this, &QAbstractButton::clicked, this, [this] { m_ops.setShowNewSession(true); });
}

QSize NewSessionSection::sizeHint() const
{
    // 44 + 6 = 50 pixels high, which the fixed vertical policy keeps; the width of 200 can grow
    // with the rail.
    return {200, minimumHeight + bottomPadding};
}

QRect NewSessionSection::capsule() const
{
    // A height of 50 gives a capsule of 44. A lower widget still gets 44, so the capsule's lower
    // edge is then cut off.
    return QRect(0, 0, width(), std::max(minimumHeight, height() - bottomPadding));
}

bool NewSessionSection::hitButton(const QPoint& pos) const
{
    return capsule().contains(pos);
}

void NewSessionSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(capsule()).adjusted(0.5, 0.5, -0.5, -0.5);
    const ColorScheme scheme = Appearance::of(this);
    QColor fill = RedesignPalette::surface.resolve(scheme);
    if (isDown()) fill = fill.darker(108);
    else if (underMouse()) fill = fill.darker(103);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(path, fill);
    painter.setPen(QPen(palette().color(QPalette::Mid), 0.6));
    painter.drawPath(path);

    const QColor ink = palette().color(QPalette::WindowText);
    const double plusSide = 17;
    const QRectF plus(horizontalPadding, box.center().y() - plusSide / 2, plusSide, plusSide);
    SymbolIcon::paint(painter, plus, QStringLiteral("plus"), ink);
    painter.setPen(ink);
    painter.setFont(font());
    // Follows from the plus: it spans x 16 to 33, so the text starts at 45. At a width of 200 the
    // box is 199 wide and the text gets 199 - 33 - 12 - 16 = 138.
    const QRectF text(plus.right() + 12, box.top(), box.width() - plus.right() - 12 - horizontalPadding, box.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, this->text());
}

} // namespace tolvane
