#pragma once
// A small symbol of a transcript row drawn in a colour of the scheme it is
// drawn in, repainted when the appearance changes. Main thread.

#include "TolvaneKit/components/DynamicColor.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class MacRowSymbol final : public QWidget {
public:
    MacRowSymbol(QString name, const DynamicColor& color, int size, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    DynamicColor m_color;
};

} // namespace tolvane
