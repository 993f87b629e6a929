#pragma once

namespace tolvane {

/// How a picker row shows its options: `automatic` and `sheet` open the picker
/// sheet, `popover` a popup list attached to the field.
enum class FilterablePickerPresentation { automatic, sheet, popover };

} // namespace tolvane
