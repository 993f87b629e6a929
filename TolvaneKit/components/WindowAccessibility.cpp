#include "TolvaneKit/components/WindowAccessibility.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QWidget>

namespace tolvane::WindowAccessibility {

namespace {

QAccessibleInterface* plainWindowFactory(const QString& className, QObject* object)
{
    // Only a widget of no better-known class reaches "QWidget" in the class chain.
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isWindow() || widget->windowType() != Qt::Window) return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(plainWindowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace tolvane::WindowAccessibility
