/*
 * Builds and paints a capsule-shaped button out of child widgets: a title label, a glyph label
 * and, once a session is given, a badge in front of them. The constructor lays out the labels,
 * `setSession` fills in the texts and swaps the badge when the CLI differs, and `paintEvent` draws
 * only the capsule behind the children. The size comes from the layout, so `setSession` ends by
 * resizing the button to its new content.
 */
#include "TolvaneMac/sidebar/MacSessionJumpBackChip.h"

#include "TolvaneMac/sidebar/CLIIconBadge.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace tolvane {

namespace {

QFont jumpBackCaption(const QFont& base, bool semibold)
{
    QFont font = base;
    // One point below the base but not under 8: a 13 point base gives 12, an 8.5 point base gives
    // 8. A font sized in pixels reports -1 and so ends at 8 too.
    font.setPointSizeF(std::max(8.0, base.pointSizeF() - 1));
    if (semibold) font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

MacSessionJumpBackChip::MacSessionJumpBackChip(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("sidebar-jumpback-chip"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 7, 12, 7);
    layout->setSpacing(8);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("sidebar-jumpback-title"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(jumpBackCaption(font(), true));
    m_glyph = new QLabel(QStringLiteral("\u21C5"), this);
    m_glyph->setFont(jumpBackCaption(font(), false));
    for (QLabel* label : {m_text, m_glyph}) {
        // The labels lie over the button; letting mouse events through leaves press, release and
        // click to the button itself.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setForegroundRole(QPalette::Highlight);
    }
    layout->addWidget(m_text);
    layout->addWidget(m_glyph);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, int(0.33 * 255)));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    setGraphicsEffect(shadow);
}

void MacSessionJumpBackChip::setSession(const QString& title, const CLIKind& cli, const QColor& brand)
{
    m_title = title;
    setText(title);
    m_text->setText(title);
    setAccessibleName(QStringLiteral("Jump back to ") + title);
    setToolTip(QStringLiteral("Jump back to ") + title);
    // On the first call there is no CLI yet and the badge is null, which `delete` accepts. Index 0
    // puts the new badge before the title.
    if (!m_cli || *m_cli != cli) {
        delete m_badge;
        m_badge = new CLIIconBadge(cli, badgeSize, brand, this);
        m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        static_cast<QHBoxLayout*>(layout())->insertWidget(0, m_badge);
        m_cli = cli;
    }
    updateGeometry();
    adjustSize();
}

QSize MacSessionJumpBackChip::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void MacSessionJumpBackChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inward on each side centres the 1 pixel outline on whole pixels and keeps it
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, palette().color(QPalette::Window));
    QColor tint = palette().color(QPalette::WindowText);
    tint.setAlphaF(isDown() ? 0.16 : 0.08);
    painter.fillPath(capsule, tint);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    painter.drawPath(capsule);
}

} // namespace tolvane
