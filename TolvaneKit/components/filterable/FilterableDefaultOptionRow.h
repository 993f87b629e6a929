#pragma once
// The standard look of one picker option: title (dimmed when disabled or
// muted), up to two lines of subtitle, the reason an option is unavailable,
// and a check mark on the current choice. The keyboard highlight is painted
// by the row container, not here.

#include "TolvaneKit/components/filterable/FilterableOption.h"
#include "TolvaneKit/components/filterable/FilterableRowContent.h"

namespace tolvane {

template <class Value> struct FilterableDefaultOptionRow {
    static FilterableRowContent content(const FilterableOption<Value>& option, bool isSelected, bool isHighlighted)
    {
        Q_UNUSED(isHighlighted);
        FilterableRowContent c;
        c.title = option.title;
        c.titleTone = option.isDisabled || option.isMuted ? FilterableRowContent::Tone::secondary : FilterableRowContent::Tone::primary;
        if (option.subtitle && !option.subtitle->isEmpty()) c.subtitle = *option.subtitle;
        c.subtitleMaxLines = 2;
        if (option.isDisabled && option.disabledReason && !option.disabledReason->isEmpty()) c.footnote = *option.disabledReason;
        c.showsCheckmark = isSelected;
        c.minHeight = 44;
        c.horizontalPadding = 16;
        c.verticalPadding = 6;
        c.spacing = 12;
        c.opacity = option.isDisabled ? 0.55 : 1.0;
        return c;
    }
};

} // namespace tolvane
