#pragma once

namespace tolvane {

/// `form`: a bare line inside a form; `bordered`: a framed field.
enum class FilterablePickerRowStyle { form, bordered };

} // namespace tolvane
