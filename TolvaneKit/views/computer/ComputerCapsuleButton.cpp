/*
 * Sizes and paints a button whose label and optional symbol or spinner sit centred as one group on
 * an optional rounded fill. The size hint and the painting take their measurements from the same
 * look and busy state, so a change to either asks for a new layout as well as a repaint. The
 * spinner is a child widget that draws itself; painting only moves it into the symbol's place, and
 * its hidden flag doubles as the busy state.
 */
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/SymbolIcon.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace tolvane {

ComputerCapsuleButton::ComputerCapsuleButton(const QString& text, const QString& symbol, Look look, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_look(std::move(look))
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ComputerCapsuleButton::setLook(Look look)
{
    m_look = std::move(look);
    updateGeometry();
    update();
}

bool ComputerCapsuleButton::isBusy() const
{
    // isHidden() rather than isVisible(): a spinner switched on before the window is shown still
    // counts as busy.
    return m_spinner && !m_spinner->isHidden();
}

void ComputerCapsuleButton::setBusy(bool busy)
{
    if (busy == isBusy()) return;
    // Created on first use and owned by the button through Qt's parent link; later changes only
    // show or hide it.
    if (busy && !m_spinner) m_spinner = new ActivitySpinner(this, m_look.symbolSide);
    if (m_spinner) m_spinner->setVisible(busy);
    updateGeometry();
    update();
}

QSize ComputerCapsuleButton::sizeHint() const
{
    if (m_look.fixedWidth > 0) return {m_look.fixedWidth, m_look.height};
    const QFontMetricsF metrics(m_look.font, this);
    // A point of slack: the label never elides at its own size.
    int w = text().isEmpty() ? 0 : int(std::ceil(metrics.horizontalAdvance(text()))) + 2;
    // With the default look and a symbol, a label 40.3 wide gives 41 + 2 + 12 + 4, plus 9 on each
    // side: 77 by 34.
    if (!m_symbol.isEmpty() || isBusy()) w += m_look.symbolSide + (text().isEmpty() ? 0 : m_look.spacing);
    return {w + 2 * m_look.padding, m_look.height};
}

void ComputerCapsuleButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_look.fill.alpha() > 0) {
        QPainterPath capsule;
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        if (m_look.shadow) {
            QPainterPath below = capsule.translated(0, 2);
            p.fillPath(below, QColor(0, 0, 0, 50));
        }
        QColor fill = m_look.fill;
        if (isDown()) fill = fill.darker(115);
        p.fillPath(capsule, fill);
    }
    QColor ink = m_look.ink;
    if (!isEnabled()) ink.setAlphaF(ink.alphaF() * 0.4);
    const QFontMetricsF metrics(m_look.font, this);
    const qreal textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const bool busy = isBusy();
    const int symbolWidth = m_symbol.isEmpty() && !busy ? 0 : m_look.symbolSide;
    const int gap = symbolWidth && textWidth > 0 ? m_look.spacing : 0;
    const qreal available = std::max<qreal>(width() - 2 * m_look.padding, 0);
    // Capping the content at the available width keeps the group from starting left of the
    // padding: 120 of content in a 100-wide button with padding 9 is cut to 82, so x is 9.
    const qreal content = std::min(symbolWidth + gap + textWidth, available);
    qreal x = (width() - content) / 2.0;
    if (symbolWidth) {
        const QRectF place(x, (height() - symbolWidth) / 2.0, symbolWidth, symbolWidth);
        if (busy) m_spinner->move(place.topLeft().toPoint());
        else SymbolIcon::paint(p, place, m_symbol, ink);
        x += symbolWidth + gap;
    }
    if (textWidth > 0) {
        p.setFont(m_look.font);
        p.setPen(ink);
        const QRectF textBox(x, 0, std::max<qreal>(0, width() - m_look.padding - x + 1), height());
        // The half-point tolerance stops rounding from eliding a label that fits.
        const QString shown = textBox.width() + 0.5 >= textWidth ? text() : metrics.elidedText(text(), Qt::ElideRight, textBox.width());
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip, shown);
    }
}

} // namespace tolvane
