/*
 * Draws a fixed-size close button in one of two looks and binds Escape to it. The look chosen at
 * construction sets both the size hint and what paintButton draws. Escape goes through click(), so
 * listeners of clicked() need no separate handling for the key.
 */
#include "TolvaneKit/components/SheetCloseButton.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"

#include <QtGui/QPainter>
#include <QtGui/QShortcut>

namespace tolvane {

SheetCloseButton::SheetCloseButton(Look look, const QString& accessibleLabel, QWidget* parent)
    : DesignButton(parent)
    , m_look(look)
{
    setAccessibleName(accessibleLabel);
    setToolTip(accessibleLabel);
    // Escape presses it from anywhere in its window, at once.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Window context lets the key work while another widget of the same window, such as a text
    // field, has the focus.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (isEnabled() && isVisible()) click();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
}

QSize SheetCloseButton::sizeHint() const
{
    return m_look == Look::circle ? QSize(36, 36) : QSize(44, 44);
}

void SheetCloseButton::paintButton(QPainter& painter)
{
    const QRectF bounds = rect();
    QColor ink;
    qreal glyph = 0;
    if (m_look == Look::circle) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(RedesignPalette::surface3.resolve(this));
        painter.drawEllipse(bounds);
        ink = RedesignPalette::text.resolve(this);
        glyph = 15;
    } else {
        ink = ConsolePalette::accent.resolve(this);
        glyph = 16;
    }
    // Centres the glyph: in the 36-point circle the centre is 18, so a glyph of 15 starts at 10.5
    // and ends at 25.5.
    const QRectF symbol(bounds.center().x() - glyph / 2, bounds.center().y() - glyph / 2, glyph, glyph);
    SymbolIcon::paint(painter, symbol, QStringLiteral("xmark"), ink);
}

} // namespace tolvane
