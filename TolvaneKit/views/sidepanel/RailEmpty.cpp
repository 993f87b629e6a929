/*
 * Sets up the centred message that views show in place of their lists; plain text format keeps
 * markup characters in the message literal.
 */
#include "TolvaneKit/views/sidepanel/RailEmpty.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"

namespace tolvane {

RailEmpty::RailEmpty(const QString& text, QWidget* parent)
    : DesignLabel(text, DesignFont::system(14), RedesignPalette::muted, parent)
{
    setObjectName(QStringLiteral("rail-empty"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setContentsMargins(0, 28, 0, 28);
    setAccessibleName(text);
}

} // namespace tolvane
