/*
 * Sets up a label that shows its text in capitals and keeps its natural width within a column.
 */
#include "TolvaneKit/views/sidepanel/RailCaption.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"

namespace tolvane {

QFont RailCaption::captionFont()
{
    QFont font = DesignFont::system(11.5, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

RailCaption::RailCaption(const QString& text, QWidget* parent)
    : DesignLabel(text.toUpper(), captionFont(), RedesignPalette::muted, parent)
{
    setObjectName(QStringLiteral("rail-caption"));
    setTextFormat(Qt::PlainText);
    setContentsMargins(0, 6, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

// The screen gets capitals while assistive technology gets the text as passed in: "Files" is drawn
// as "FILES" but announced as "Files".
void RailCaption::setCaption(const QString& text)
{
    setText(text.toUpper());
    setAccessibleName(text);
}

} // namespace tolvane
