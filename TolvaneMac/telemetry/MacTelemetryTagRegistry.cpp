#include "TolvaneMac/telemetry/MacTelemetryTagRegistry.h"

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/telemetry/TelemetryTapTag.h"

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace tolvane::MacTelemetryTagRegistry {

namespace {

constexpr int kTagWalkLimit = 32;
constexpr int kTagRegionLimit = 64;

/// The first scroll area above `widget`, stopping at `window` (not tested).
const QWidget* tagScrollArea(const QWidget* widget, const QWidget* window)
{
    int steps = 0;
    for (const QWidget* w = widget; w && w != window && steps < kTagWalkLimit; w = w->parentWidget(), ++steps)
        if (qobject_cast<const QAbstractScrollArea*>(w)) return w;
    return nullptr;
}

/// The direct child of `window` that holds `widget` (the window itself for
/// the window), or nothing when the window is not met within 64 steps.
const QWidget* tagRegion(const QWidget* widget, const QWidget* window)
{
    if (widget == window) return window;
    int steps = 0;
    for (const QWidget* w = widget; w && steps < kTagRegionLimit; w = w->parentWidget(), ++steps)
        if (w->parentWidget() == window) return w;
    return nullptr;
}

/// Shown at all: not hidden and not faded out (an opacity effect or a window
/// opacity of 0.01 or below).
bool tagIsShown(const QWidget* widget)
{
    if (widget->isHidden()) return false;
    if (const auto* fade = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect()))
        if (fade->isEnabled() && fade->opacity() <= 0.01) return false;
    return !widget->isWindow() || widget->windowOpacity() > 0.01;
}

std::optional<TelemetryTagCandidate> tagCandidate(const QWidget* view, qint64 order, QPoint pointInWindow,
                                                  const QWidget* window, const TelemetryTapTag& tag)
{
    if (!view->isVisible() || !tagIsShown(view) || view->width() <= 0 || view->height() <= 0) return std::nullopt;
    const QPoint local = view->mapFrom(window, pointInWindow);
    if (!view->rect().contains(local)) return std::nullopt;
    // Every ancestor clips its children: the point must lie inside each one
    // (a row scrolled out of its list is not under the click).
    int depth = 1;
    for (const QWidget* w = view->parentWidget(); w && depth <= kTagWalkLimit; w = w->parentWidget()) {
        ++depth;
        if (!tagIsShown(w)) return std::nullopt;
        if (!w->rect().contains(w->mapFrom(window, pointInWindow)) && w != window) return std::nullopt;
        if (w == window) break;
    }
    const QRectF frame(QPointF(view->mapTo(window, QPoint(0, 0))), QSizeF(view->size()));
    return TelemetryTagCandidate{tag, frame, depth, order, true};
}

} // namespace

bool isTextInput(const QWidget* widget)
{
    int steps = 0;
    for (const QWidget* w = widget; w && steps < 4; w = w->parentWidget(), ++steps)
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
            return true;
    return false;
}

bool hasOpenSheet(const QWidget* window)
{
    if (!window) return false;
    const QList<SheetWindow*> sheets = window->findChildren<SheetWindow*>();
    return std::any_of(sheets.begin(), sheets.end(), [](const SheetWindow* sheet) { return sheet->isVisible(); });
}

QList<TelemetryTagCandidate> candidates(QPoint pointInWindow, const QWidget* window, const QWidget* hitWidget)
{
    QList<TelemetryTagCandidate> out;
    if (!window) return out;
    const QWidget* hitScroll = hitWidget ? tagScrollArea(hitWidget, window) : nullptr;
    const QWidget* hitRegion = hitWidget ? tagRegion(hitWidget, window) : nullptr;
    for (const TelemetryTapTag::Entry& entry : TelemetryTapTag::registered()) {
        const auto* view = qobject_cast<const QWidget*>(entry.control.data());
        if (!view || view->window() != window || !view->isVisible()) continue;
        // Most tags are not under the point: that test is the cheap one, so it comes first.
        if (!view->rect().contains(view->mapFrom(window, pointInWindow))) continue;
        if (!TelemetryTapTag::isEnabled(view)) continue;
        const std::optional<TelemetryTapTag> tag = TelemetryTapTag::of(view);
        if (!tag) continue;
        const QWidget* region = tagRegion(view, window);
        if (hitRegion && region && hitRegion != region) continue;
        if (tagScrollArea(view, window) != hitScroll) continue;
        if (std::optional<TelemetryTagCandidate> candidate = tagCandidate(view, entry.order, pointInWindow, window, *tag))
            out.append(*candidate);
    }
    return out;
}

std::optional<InteractionEvent::Target> target(QPoint pointInWindow, const QWidget* window, const QWidget* hitWidget)
{
    if (!window || hasOpenSheet(window)) return std::nullopt;
    if (isTextInput(hitWidget)) return std::nullopt;
    if (hitWidget && hitWidget->window() != window) return std::nullopt;
    return TelemetryTagMatcher::resolve(QPointF(pointInWindow), candidates(pointInWindow, window, hitWidget));
}

} // namespace tolvane::MacTelemetryTagRegistry
