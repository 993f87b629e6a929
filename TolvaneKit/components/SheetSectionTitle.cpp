/*
 * Builds a label whose capitals are made once, from the constructor's title, before the base class
 * receives the text.
 */
#include "TolvaneKit/components/SheetSectionTitle.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SystemColors.h"

namespace tolvane {

SheetSectionTitle::SheetSectionTitle(const QString& title, QWidget* parent)
    : DesignLabel(title.toUpper(), DesignFont::system(12, QFont::DemiBold), SystemColors::secondary, parent)
{
    setWordWrap(true);
}

} // namespace tolvane
