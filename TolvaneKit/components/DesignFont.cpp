#include "TolvaneKit/components/DesignFont.h"

#include <QtGui/QFontDatabase>

namespace tolvane::DesignFont {

double qtPointSize(double points)
{
    return points * 72.0 / 96.0;
}

QFont system(double points, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(qtPointSize(points));
    font.setWeight(weight);
    return font;
}

QFont monospaced(double points, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(qtPointSize(points));
    font.setWeight(weight);
    return font;
}

QFont body() { return system(13); }
QFont callout() { return system(12); }
QFont footnote() { return system(10); }
QFont caption2() { return system(10); }
QFont headline() { return system(13, QFont::DemiBold); }
QFont title3() { return system(15); }

} // namespace tolvane::DesignFont
