/*
 * Paints one symbol across the widget's whole rectangle in a colour that follows the appearance.
 * The setters only store a value and ask for a repaint; the colour is resolved during painting, so
 * an appearance change needs no more than an update.
 */
#include "TolvaneKit/components/SymbolView.h"

#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>

#include <cmath>

namespace tolvane {

SymbolView::SymbolView(const QString& symbol, double points, const DynamicColor& color, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_points(points)
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void SymbolView::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void SymbolView::setColor(const DynamicColor& color)
{
    m_color = color;
    update();
}

QSize SymbolView::sizeHint() const
{
    // A size of 18 points gives 18 * 1.2 = 21.6, rounded to a square of 22.
    const int side = int(std::lround(m_points * 1.2));
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolIcon::paint(painter, rect(), m_symbol, m_color.resolve(this));
}

} // namespace tolvane
