/*
 * Places a symbol and a plain-text label in one row and keeps both in the same colour. The symbol
 * view takes the dynamic colour itself, while the label needs a resolved one in its palette, so
 * applyColor runs at construction, on setColor and on appearance changes.
 */
#include "TolvaneKit/components/SymbolLabel.h"

#include "TolvaneKit/components/SymbolView.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace tolvane {

SymbolLabel::SymbolLabel(const QString& symbol, const DynamicColor& color, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_mark = new SymbolView(symbol, 12, color, this);
    // Top alignment keeps the symbol beside the first line when the text wraps.
    row->addWidget(m_mark, 0, Qt::AlignTop);
    m_label = new QLabel(text, this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    row->addWidget(m_label, 1);
    setAccessibleName(text);
    applyColor();
    Appearance::follow(this, [this] { applyColor(); });
}

QString SymbolLabel::text() const
{
    return m_label->text();
}

void SymbolLabel::setText(const QString& text)
{
    m_label->setText(text);
    setAccessibleName(text);
}

void SymbolLabel::setSymbol(const QString& symbol)
{
    m_mark->setSymbol(symbol);
}

void SymbolLabel::setColor(const DynamicColor& color)
{
    m_color = color;
    m_mark->setColor(color);
    applyColor();
}

void SymbolLabel::setCaption(bool caption)
{
    QFont f = m_label->font();
    if (caption) f.setPixelSize(11);
    else f = font();
    m_label->setFont(f);
}

void SymbolLabel::setSelectable(bool selectable)
{
    m_label->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
}

void SymbolLabel::applyColor()
{
    // Starts from the label's current palette so that roles other than WindowText keep their
    // colours.
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, m_color.resolve(this));
    m_label->setPalette(p);
}

} // namespace tolvane
