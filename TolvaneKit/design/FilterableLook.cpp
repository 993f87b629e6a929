/*
 * Maps the roles of the filterable family to palette colours and fonts. Each colour function
 * passes its palette entry through resolve, which asks Appearance::of for the widget's scheme at
 * the time of the call. The QColor returned is therefore a fixed value: after a change of
 * appearance, callers have to ask again.
 */
#include "TolvaneKit/design/FilterableLook.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/design/TitleSheetType.h"

namespace tolvane::FilterableLook {

namespace {
QColor resolve(const DynamicColor& color, const QWidget* widget) { return color.resolve(Appearance::of(widget)); }
} // namespace

QColor primary(const QWidget* widget) { return resolve(SystemColors::primary, widget); }
QColor secondary(const QWidget* widget) { return resolve(SystemColors::secondary, widget); }
QColor accent(const QWidget* widget) { return resolve(ConsolePalette::accent, widget); }
QColor danger(const QWidget* widget) { return resolve(RedesignPalette::danger, widget); }
QColor driveMuted(const QWidget* widget) { return resolve(RedesignPalette::muted, widget); }
QColor driveText(const QWidget* widget) { return resolve(RedesignPalette::text, widget); }
QColor driveSurface(const QWidget* widget) { return resolve(RedesignPalette::surface2, widget); }
QColor driveLine(const QWidget* widget) { return resolve(RedesignPalette::line, widget); }

QColor withAlpha(QColor color, qreal alpha)
{
    // Scales the alpha the colour already has instead of replacing it: a colour at 0.5 with
    // `alpha` 0.4 ends at 0.2.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QFont body() { return DesignFont::body(); }
QFont callout() { return DesignFont::callout(); }
QFont subheadline() { return DesignFont::system(11); }
QFont caption() { return DesignFont::system(10); }
QFont caption2() { return DesignFont::caption2(); }
// Taken from the sheet rows, so both share one font definition.
QFont rowField() { return TitleSheetType::row(); }

QFont withWeight(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

} // namespace tolvane::FilterableLook
