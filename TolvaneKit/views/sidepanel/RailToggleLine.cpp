/*
 * Draws a clickable line with a chevron, a title and a count. The caller owns the open state: a
 * click only emits the button's signal, and the line changes when `setState()` is called. Size,
 * painting and accessible name share `lineText()`.
 */
#include "TolvaneKit/views/sidepanel/RailToggleLine.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/views/sidepanel/RailCaption.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace tolvane {

RailToggleLine::RailToggleLine(const QString& objectName, QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString RailToggleLine::lineText() const
{
    return m_title + QStringLiteral(" (") + QString::number(m_count) + QLatin1Char(')');
}

// Sets all three values together, so the spoken name and the painted line agree.
void RailToggleLine::setState(const QString& title, qint64 count, bool open)
{
    m_title = title;
    m_count = count;
    m_open = open;
    setAccessibleName(lineText() + (open ? QStringLiteral(", expanded") : QStringLiteral(", collapsed")));
    update();
}

// The 24 covers the 16 before the text and 8 after it; the height adds 6 above and 8 more. Text
// 50.4 wide and 14 high gives 74 by 28.
QSize RailToggleLine::sizeHint() const
{
    const QFontMetricsF m(RailCaption::captionFont());
    return QSize(int(m.horizontalAdvance(lineText()) + 24), int(m.height() + 6 + 8));
}

void RailToggleLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor muted = RedesignPalette::muted.resolve(this);
    // Leaves out the 6 above the line. At a height of 28 the centre is y 17, so the chevron spans
    // 12 to 22.
    const QRectF area = QRectF(rect()).adjusted(0, 6, 0, 0);
    SymbolIcon::paint(painter, QRectF(area.x(), area.center().y() - 5, 10, 10),
                      m_open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), muted);
    painter.setFont(RailCaption::captionFont());
    painter.setPen(muted);
    painter.drawText(area.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, lineText());
    if (hasFocus()) {
        painter.setPen(QPen(RedesignPalette::accent.resolve(this), 1));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

} // namespace tolvane
