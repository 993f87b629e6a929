#pragma once
// A line of plain text with a symbol in front, both in one palette colour
// (a red warning, a green check, a secondary note). The text may wrap and be
// selected; accessibility reads the text.

#include "TolvaneKit/components/DynamicColor.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace tolvane {

class SymbolView;

class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, const DynamicColor& color, const QString& text = {}, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setSymbol(const QString& symbol);
    void setColor(const DynamicColor& color);
    /// Caption size (11 px) instead of the body size.
    void setCaption(bool caption);
    void setSelectable(bool selectable);
    QLabel* label() const { return m_label; }
    SymbolView* mark() const { return m_mark; }

private:
    void applyColor();

    SymbolView* m_mark;
    QLabel* m_label;
    DynamicColor m_color;
};

} // namespace tolvane
