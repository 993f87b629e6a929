#include "TolvaneKit/components/DynamicColor.h"

#include "TolvaneKit/design/Appearance.h"

namespace tolvane {

QColor DynamicColor::resolve(const QWidget* widget) const
{
    return resolve(Appearance::of(widget));
}

} // namespace tolvane
