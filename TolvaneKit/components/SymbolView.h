#pragma once
// A symbol of the kit's icon set at the size a font of `points` gives it, in a
// palette colour. Decorative: accessibility reads the text beside it.

#include "TolvaneKit/components/DynamicColor.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& symbol, double points, const DynamicColor& color, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    void setColor(const DynamicColor& color);
    const DynamicColor& color() const { return m_color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_points;
    DynamicColor m_color;
};

} // namespace tolvane
