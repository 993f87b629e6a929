#include "TolvaneKit/components/DesignQtPalette.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QList>
#include <QtWidgets/QWidget>

namespace tolvane::DesignQtPalette {

QPalette palette(ColorScheme scheme)
{
    const auto c = [scheme](const DynamicColor& color) { return color.resolve(scheme); };
    QPalette p;
    p.setColor(QPalette::Window, c(RedesignPalette::background));
    p.setColor(QPalette::WindowText, c(RedesignPalette::text));
    p.setColor(QPalette::Base, c(RedesignPalette::surface));
    p.setColor(QPalette::AlternateBase, c(RedesignPalette::surface2));
    p.setColor(QPalette::Text, c(RedesignPalette::text));
    p.setColor(QPalette::PlaceholderText, c(RedesignPalette::muted));
    p.setColor(QPalette::Button, c(RedesignPalette::surface3));
    p.setColor(QPalette::ButtonText, c(RedesignPalette::text));
    p.setColor(QPalette::BrightText, c(RedesignPalette::danger));
    p.setColor(QPalette::ToolTipBase, c(RedesignPalette::popover));
    p.setColor(QPalette::ToolTipText, c(RedesignPalette::text));
    p.setColor(QPalette::Highlight, c(RedesignPalette::accent));
    p.setColor(QPalette::HighlightedText, c(RedesignPalette::accentInk));
    p.setColor(QPalette::Link, c(RedesignPalette::statusWorking));
    p.setColor(QPalette::Light, c(RedesignPalette::surface));
    p.setColor(QPalette::Midlight, c(RedesignPalette::surface2));
    p.setColor(QPalette::Mid, c(RedesignPalette::line2));
    p.setColor(QPalette::Dark, c(RedesignPalette::line));
    p.setColor(QPalette::Shadow, Qt::black);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c(RedesignPalette::dim));
    return p;
}

namespace {

constexpr const char* kFollows = "tolvaneFollowsDesignPalette";

class EveryWindow final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && !widget->property(kFollows).toBool() && !widget->testAttribute(Qt::WA_SetPalette))
            follow(widget);
        return false;
    }
};

} // namespace

void follow(QWidget* window)
{
    if (!window || window->property(kFollows).toBool()) return;
    window->setProperty(kFollows, true);
    Appearance::follow(window, [window] { window->setPalette(palette(Appearance::of(window))); });
}

void followEveryWindow()
{
    static EveryWindow* installed = nullptr;
    if (installed || !QCoreApplication::instance()) return;
    installed = new EveryWindow(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

void followRoles(QWidget* widget, std::initializer_list<std::pair<QPalette::ColorRole, DynamicColor>> roles)
{
    if (!widget) return;
    QList<std::pair<QPalette::ColorRole, DynamicColor>> wanted(roles.begin(), roles.end());
    Appearance::follow(widget, [widget, wanted] {
        const ColorScheme scheme = Appearance::of(widget);
        QPalette p = widget->palette();
        for (const auto& [role, color] : wanted) p.setColor(role, color.resolve(scheme));
        widget->setPalette(p);
    });
}

} // namespace tolvane::DesignQtPalette
