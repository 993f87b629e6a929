/*
 * Shows a count as a small capsule that sizes itself to its text. The text, size and painting
 * rules are static and take the count as an argument, so they can be used without a widget; the
 * widget stores the count and passes it to them.
 */
#include "TolvaneKit/views/sidepanel/RailCountBadge.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace tolvane {

namespace {
QFont railBadgeFont()
{
    return DesignFont::system(10, QFont::Bold);
}
} // namespace

RailCountBadge::RailCountBadge(qint64 count, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rail-count-badge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Makes the value differ from an initial 0, so that setCount() does not return early and the
    // badge does get hidden.
    m_count = -1;
    setCount(count);
}

void RailCountBadge::setCount(qint64 count)
{
    if (count == m_count) return;
    m_count = count;
    setAccessibleName(text(count));
    setVisible(count > 0);
    resize(size(count));
    // The size policy is fixed, so a surrounding layout follows sizeHint() and has to be told that
    // it changed.
    updateGeometry();
    update();
}

QString RailCountBadge::text(qint64 count)
{
    if (count <= 0) return {};
    if (count >= 100) return QStringLiteral("99+");
    return QString::number(count);
}

QSize RailCountBadge::size(qint64 count)
{
    if (count <= 0) return QSize(0, 0);
    const QFontMetricsF metrics(railBadgeFont());
    // The 10 is side padding, and 16 keeps short texts from being narrower than the badge is high.
    // A text 5 wide gives 15, raised to 16; one 20.3 wide gives 30.3, rounded up to 31.
    const double width = std::max(16.0, metrics.horizontalAdvance(text(count)) + 10);
    return QSize(int(std::ceil(width)), 16);
}

void RailCountBadge::paint(QPainter& painter, const QRectF& rect, qint64 count, const QWidget* widget)
{
    if (count <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(RedesignPalette::accent.resolve(widget));
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.setPen(RedesignPalette::accentInk.resolve(widget));
    painter.setFont(railBadgeFont());
    painter.drawText(rect, Qt::AlignCenter, text(count));
    painter.restore();
}

void RailCountBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_count, this);
}

} // namespace tolvane
