/*
 * Picks the status colour for an activity tint, returned as a reference to a palette constant, and
 * gives the muted colour already resolved for one appearance.
 */
#include "TolvaneKit/components/RedesignPalette.h"

namespace tolvane::RedesignPalette {

const DynamicColor& status(SessionActivity::Tint tint)
{
    switch (tint) {
    case SessionActivity::Tint::blue: return statusWorking;
    case SessionActivity::Tint::green: return statusLive;
    case SessionActivity::Tint::amber: return statusNeedsYou;
    case SessionActivity::Tint::yellow: return statusIdle;
    case SessionActivity::Tint::red: return statusClosed;
    case SessionActivity::Tint::grey: return statusSaved;
    }
    // Reached only by a value outside the enumerators above.
    return statusSaved;
}

QColor mutedCGColor(bool dark)
{
    // Repeats the two values of `muted`, so a change there has to be made here too.
    return ColorComponents::hex(dark ? 0x9B9A94 : 0x6B6A64).toQColor();
}

} // namespace tolvane::RedesignPalette
