/*
 * Keeps one weak pointer, shared by mark and main, that reads as null once its window is deleted.
 */
#include "TolvaneMac/window/MacMainWindowMarker.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace tolvane::MacMainWindowMarker {

namespace {
QPointer<QWidget>& marked()
{
    static QPointer<QWidget> window;
    return window;
}
} // namespace

void mark(QWidget* window)
{
    if (!window) return;
    // A window marked earlier keeps this name, so main can find it after the newer one is gone.
    window->setObjectName(identifier);
    marked() = window;
}

QWidget* main()
{
    if (QWidget* window = marked().data()) return window;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->objectName() == identifier) return window;
    return nullptr;
}

} // namespace tolvane::MacMainWindowMarker
