#pragma once
// The background shape behind one selectable choice in a rail sheet: a rounded
// rectangle filled with the console accent at 0.14 when selected (the primary
// colour at 0.04 otherwise) and outlined with a 1-point line in the accent
// (selected) or the console line colour, the stroke centred on the edge.

#include "TolvaneKit/platform/ColorScheme.h"

#include <QtGui/QColor>

class QPainter;
class QRectF;

namespace tolvane {

struct ChoiceSurface {
    bool selected = false;
    double cornerRadius = 0;

    QColor fillColor(ColorScheme scheme) const;
    QColor strokeColor(ColorScheme scheme) const;
    void paint(QPainter& painter, const QRectF& rect, ColorScheme scheme) const;
};

} // namespace tolvane
