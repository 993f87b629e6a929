/*
 * Draws one named symbol, antialiased, into a fixed square widget and repaints it whenever the
 * appearance changes.
 */
#include "TolvaneMac/transcript/MacRowSymbol.h"

#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>

namespace tolvane {

MacRowSymbol::MacRowSymbol(QString name, const DynamicColor& color, int size, QWidget* parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_color(color)
{
    setFixedSize(size, size);
    connect(Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void MacRowSymbol::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Resolved at each paint, so a plain update is enough to pick up new colours.
    SymbolIcon::paint(p, QRectF(rect()), m_name, m_color.resolve(this));
}

} // namespace tolvane
