/*
 * Keeps a yes-or-no setting as a dynamic property and looks it up through the parents, so one
 * value covers a whole subtree until a nearer widget overrides it.
 */
#include "TolvaneKit/components/TerminalOverlayPermission.h"

#include <QtWidgets/QWidget>

namespace tolvane::TerminalOverlayPermission {

namespace {
constexpr const char* kProperty = "tolvaneTerminalOverlayAllowed";
}

bool allowed(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kProperty);
        if (value.isValid()) return value.toBool();
    }
    // Reached when no widget on the way up has a value, or for a null widget.
    return true;
}

void setAllowed(QWidget* widget, bool allowed)
{
    if (widget) widget->setProperty(kProperty, allowed);
}

} // namespace tolvane::TerminalOverlayPermission
