/*
 * Presets a design label for section titles: the base takes font and colour, then the heading flag
 * is set.
 */
#include "TolvaneKit/components/TNSectionHeader.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"

namespace tolvane {

TNSectionHeader::TNSectionHeader(const QString& title, QWidget* parent)
    : DesignLabel(title, DesignFont::system(13, QFont::Medium), RedesignPalette::muted, parent)
{
    setHeading(true);
}

} // namespace tolvane
