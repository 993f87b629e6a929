/*
 * Paints and sizes a button that is a circle with an arrow at count 0 and a capsule with arrow and
 * text above that. setCount() is the one entry for change: it updates text, accessible name and
 * size together, and sizeHint() and paintEvent() both work from that count and text. Their
 * paddings and font must stay in step, or the text no longer fits.
 */
#include "TolvaneKit/views/chat/ChatJumpToLatestButton.h"

#include "TolvaneKit/components/RedesignPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

ChatJumpToLatestButton::ChatJumpToLatestButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("chat-jump-to-latest"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Scrolls to the bottom and follows new replies"));
    setAccessibleDescription(toolTip());
    // Gives the new button its accessible name and its size for the empty state.
    setCount(0);
}

QString ChatJumpToLatestButton::label(qint64 count)
{
    if (count < 1) return {};
    if (count == 1) return QStringLiteral("1 new message");
    return QStringLiteral("%1 new messages").arg(count);
}

QString ChatJumpToLatestButton::accessibleLabel(qint64 count)
{
    if (count < 1) return QStringLiteral("Jump to latest message");
    return QStringLiteral("%1 new messages. Jump to latest").arg(count);
}

void ChatJumpToLatestButton::setCount(qint64 count)
{
    // Negative counts are stored as 0, so count() never reports below that.
    m_count = std::max<qint64>(0, count);
    setText(label(m_count));
    setAccessibleName(accessibleLabel(m_count));
    // The button takes its new size at once, which serves an owner that positions it by hand;
    // updateGeometry() tells a layout, if there is one.
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize ChatJumpToLatestButton::sizeHint() const
{
    if (m_count < 1) return {44 + 6, 44 + 6};
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    const int textWidth = QFontMetrics(f).horizontalAdvance(text());
    // Padding 14, arrow slot 16, gap 6, text, padding 14, then 6 for the margin around the shape.
    // A text 100 wide gives 156 by 46.
    return {14 + 16 + 6 + textWidth + 14 + 6, 40 + 6};
}

void ChatJumpToLatestButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The margin leaves room for the shadow, with more below than above. A 50 by 50 widget gives a
    // 44 by 44 shape of radius 22, a circle; a capsule 46 high gives radius 20.
    const QRectF shape = QRectF(rect()).adjusted(3, 1, -3, -5);
    const qreal radius = shape.height() / 2;
    // Shadow, then the material and its hairline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(shape.translated(0, 2), radius, radius);
    p.setBrush(RedesignPalette::floating.resolve(this));
    p.drawRoundedRect(shape, radius, radius);
    QColor line = RedesignPalette::muted.resolve(this);
    line.setAlphaF(0.3f);
    p.setPen(QPen(line, 1));
    p.setBrush(Qt::NoBrush);
    // Moved in by half the pen's width so the 1 pixel line stays inside the filled shape.
    p.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const QColor ink = RedesignPalette::text.resolve(this);
    auto arrow = [&](QPointF centre) {
        QPainterPath path;
        path.moveTo(centre.x(), centre.y() - 6);
        path.lineTo(centre.x(), centre.y() + 6);
        path.moveTo(centre.x() - 5, centre.y() + 1);
        path.lineTo(centre.x(), centre.y() + 6);
        path.lineTo(centre.x() + 5, centre.y() + 1);
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    };
    if (m_count < 1) {
        arrow(shape.center());
        return;
    }
    // The centre of the 16 wide arrow slot, which begins after the 14 of padding.
    arrow(QPointF(shape.left() + 14 + 8, shape.center().y()));
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(shape.adjusted(14 + 16 + 6, 0, -14, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace tolvane
