#include "TolvaneKit/views/clisignin/CLISignInPill.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

CLISignInPill::CLISignInPill(const QString& title, bool prominent, bool destructive, const QString& identifier, QWidget* parent)
    : QPushButton(title, parent), m_prominent(prominent), m_destructive(destructive)
{
    setObjectName(identifier);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    f.setWeight(prominent ? QFont::Medium : QFont::Normal);
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Appearance::follow(this, [this] { update(); });
}

double CLISignInPill::drawOpacity() const
{
    if (isDown()) return 0.7;
    return isEnabled() ? 1.0 : 0.45;
}

QColor CLISignInPill::textColor() const
{
    if (m_prominent) return Qt::black;
    return (m_destructive ? ConsolePalette::danger : ConsolePalette::text).resolve(this);
}

QSize CLISignInPill::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 24, metrics.height() + 12};
}

void CLISignInPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(drawOpacity());
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(capsule, (m_prominent ? ConsolePalette::accent : ConsolePalette::panel).resolve(this));
    if (!m_prominent) {
        QPen border(ConsolePalette::line.resolve(this));
        border.setWidthF(0.5);
        p.setPen(border);
        p.drawPath(capsule);
    }
    p.setPen(textColor());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace tolvane
