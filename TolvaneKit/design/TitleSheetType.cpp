#include "TolvaneKit/design/TitleSheetType.h"

#include "TolvaneKit/components/DesignFont.h"

namespace tolvane::TitleSheetType {

// Created once on first use (thread-safe statics) and only read afterwards.
const QFont& title()
{
    static const QFont font = DesignFont::system(17, QFont::DemiBold);
    return font;
}

const QFont& header()
{
    static const QFont font = DesignFont::system(11, QFont::DemiBold);
    return font;
}

const QFont& row()
{
    static const QFont font = DesignFont::system(15);
    return font;
}

const QFont& icon()
{
    static const QFont font = DesignFont::system(17);
    return font;
}

const QFont& small()
{
    static const QFont font = DesignFont::system(13);
    return font;
}

const QFont& secondary()
{
    static const QFont font = DesignFont::system(12);
    return font;
}

} // namespace tolvane::TitleSheetType
