/*
 * Watches mouse releases across the application and queues a telemetry record for those that
 * complete a click on a button of one window. The filter returns false on every path, so it never
 * keeps the event from the button.
 */
#include "TolvaneKit/components/ButtonClickProbe.h"

#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

namespace tolvane {

ButtonClickProbe* ButtonClickProbe::install(InteractionRecorder& recorder, QWidget* window)
{
    return new ButtonClickProbe(recorder, window);
}

ButtonClickProbe::ButtonClickProbe(InteractionRecorder& recorder, QWidget* window)
    : QObject(window)
    , m_recorder(&recorder)
    , m_window(window)
{
    // Installed on the application, so buttons created later are covered too; as a child of the
    // window, the probe is deleted with it.
    qApp->installEventFilter(this);
}

bool ButtonClickProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease || !m_recorder) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    // The filter runs before the button handles the release, so a button about to be clicked is
    // still down.
    if (!button || !button->isEnabled() || !button->isDown()) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !button->rect().contains(mouse->position().toPoint())) return false;
    // This window's own buttons and those of the windows it owns (sheets, popups).
    bool ours = false;
    // Climbs from window to owner: from a popup of a sheet of `m_window`, two steps reach it.
    for (QWidget* w = button->window(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == m_window) {
            ours = true;
            break;
        }
    }
    if (!ours) return false;
    InteractionEvent::Target target;
    if (!button->objectName().isEmpty()) target.action = button->objectName();
    const QString label = !button->accessibleName().isEmpty() ? button->accessibleName() : button->text();
    if (!label.isEmpty()) target.label = label;
    target.role = QStringLiteral("button");
    // Recorded once the click has been handled: nothing the recorder tells its
    // observers runs in the middle of delivering the event.
    QPointer<InteractionRecorder> recorder = m_recorder;
    // The strings were copied above, so the button may be gone when this runs; if the probe is
    // destroyed first, Qt drops the call.
    QMetaObject::invokeMethod(
        this, [recorder, target] {
            if (recorder) recorder->record(InteractionKind::click, target);
        },
        Qt::QueuedConnection);
    return false;
}

} // namespace tolvane
