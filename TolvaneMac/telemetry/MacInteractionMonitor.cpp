/*
 * Watches the application's events and turns key presses, shortcuts and mouse clicks into recorder
 * entries without consuming any of them. The filter copies a few plain values out of the event and
 * queues a handler, so the heavier work runs after the filter has returned. A press stores the
 * window's state and the target under its button; the matching release takes them back, waits a
 * moment and compares the new state with the stored one to get the click's outcome. States are
 * compared through a signature that includes a hash of the widget tree.
 */
#include "TolvaneMac/telemetry/MacInteractionMonitor.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/telemetry/KeyClass.h"
#include "TolvaneKit/telemetry/TelemetryTapTag.h"
#include "TolvaneKit/telemetry/TelemetryText.h"
#include "TolvaneMac/telemetry/MacTelemetryTagRegistry.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QQueue>
#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QWidget>

namespace tolvane {

namespace {

constexpr int kMonitorTreeLimit = 1500;
constexpr int kMonitorAncestorLimit = 12;
constexpr qsizetype kMonitorTextLimit = 60;

/// The top-level widget shown in `window`.
QWidget* monitorWidgetOf(QWindow* window)
{
    // A window that hosts no top-level widget gives null, and the filter then drops its press.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window) return widget;
    return nullptr;
}

/// The role of an accessible widget as a lower-case word; empty when the
/// role has no word here.
QString monitorRoleWord(const QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
    if (!accessible) return {};
    switch (accessible->role()) {
    case QAccessible::Button: return QStringLiteral("button");
    case QAccessible::CheckBox: return QStringLiteral("checkbox");
    case QAccessible::RadioButton: return QStringLiteral("radiobutton");
    case QAccessible::Link: return QStringLiteral("link");
    case QAccessible::ComboBox: return QStringLiteral("combobox");
    case QAccessible::PageTab: return QStringLiteral("tab");
    case QAccessible::PageTabList: return QStringLiteral("tablist");
    case QAccessible::Slider: return QStringLiteral("slider");
    case QAccessible::ButtonMenu: return QStringLiteral("menubutton");
    case QAccessible::MenuItem: return QStringLiteral("menuitem");
    default: return {};
    }
}

// Tells controls by class, whatever role they report. `target` also accepts widgets outside these
// classes, but just those with the role button or link.
bool monitorIsControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QTabBar*>(widget);
}

} // namespace

// A null clock falls back to the system clock. A null recorder is allowed too: the handlers then
// do nothing.
MacInteractionMonitor::MacInteractionMonitor(InteractionRecorder* recorder, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_recorder(recorder)
    , m_clock(clock ? clock : Clock::system())
{
}

MacInteractionMonitor::~MacInteractionMonitor()
{
    // The application object may already be gone at shutdown, so it is checked before use.
    if (m_installed && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void MacInteractionMonitor::install()
{
    // A second call changes nothing. A call before the application object exists leaves the flag
    // unset, so a later call can still install the filter.
    if (m_installed || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

bool MacInteractionMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the process passes here: the cheap type test comes first,
    // and only the window-level copy of an input event is read (the widget
    // deliveries and propagations that follow are the same press).
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::KeyPress
        && type != QEvent::Shortcut)
        return false;
    if (type == QEvent::Shortcut) {
        // A key that triggers a shortcut never arrives as a key press: its
        // combination is the key.
        const QKeySequence sequence = static_cast<const QShortcutEvent*>(event)->key();
        if (sequence.isEmpty()) return false;
        // For a sequence of several combinations, just the first is recorded.
        const QKeyCombination combination = sequence[0];
        const int code = combination.key();
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        // Key and modifiers are copied because the event is gone when the queued call runs. With
        // `this` as the context object, a call still pending when the monitor is destroyed is
        // dropped.
        QMetaObject::invokeMethod(this, [this, code, modifiers] { handleKey(code, modifiers); }, Qt::QueuedConnection);
        return false;
    }
    auto* window = qobject_cast<QWindow*>(watched);
    if (type == QEvent::KeyPress) {
        if (!window) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const int code = key->key();
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        // A modifier (or Caps Lock) pressed alone is not a key of its own.
        switch (code) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock: return false;
        default: break;
        }
        QMetaObject::invokeMethod(this, [this, code, modifiers] { handleKey(code, modifiers); }, Qt::QueuedConnection);
        return false;
    }
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    const Qt::MouseButton button = mouse->button();
    if (button != Qt::LeftButton && button != Qt::RightButton) return false;
    // A press goes to the window, then to the widget under it and up its
    // parents, all with one time stamp: the first delivery is read (a press
    // sent straight to a widget has no window-level copy).
    const MouseStamp stamp{static_cast<int>(type), mouse->timestamp(), static_cast<int>(button)};
    // Example: a left press stamped 5000 is read at the window; the widget under it then gets a
    // press with the same type, time and button and is skipped. The release differs in type, so it
    // is read.
    if (m_lastMouse && *m_lastMouse == stamp) return false;
    QPointer<QWidget> widget;
    QPoint position;
    if (window) {
        widget = monitorWidgetOf(window);
        position = mouse->position().toPoint();
    } else if (watched->isWidgetType()) {
        auto* receiver = static_cast<QWidget*>(watched);
        widget = receiver->window();
        // Brings the point into the top-level widget's coordinates, the same frame the window
        // branch yields and `target` expects.
        position = receiver->mapTo(widget, mouse->position().toPoint());
    }
    if (!widget) return false;
    // Stored after the widget was found, so a delivery that led to no widget does not hide a later
    // one with the same stamp.
    m_lastMouse = stamp;
    const int number = button == Qt::LeftButton ? 0 : 1;
    if (type == QEvent::MouseButtonPress)
        QMetaObject::invokeMethod(this, [this, widget, number, position] { handlePress(widget, number, position); }, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(this, [this, widget, number, position] { handleRelease(widget, number, position); }, Qt::QueuedConnection);
    return false;
}

void MacInteractionMonitor::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (m_recorder) m_recorder->record(InteractionKind::key, std::nullopt, KeyClass::fromKeyCode(key, modifiers));
}

void MacInteractionMonitor::handlePress(QPointer<QWidget> window, int button, QPoint position)
{
    if (!m_recorder || !window) return;
    const StateSignature before = signature(window);
    m_recorder->setSignature(before);
    // Keyed by button, so a left and a right press held together keep separate starts. A new press
    // replaces a start whose release never came.
    m_clickStarts.insert(button, ClickStart{before, target(position, window)});
}

void MacInteractionMonitor::handleRelease(QPointer<QWidget> window, int button, QPoint position)
{
    if (!m_recorder || !window) return;
    // Taking the entry removes it, so one press serves one release.
    const std::optional<ClickStart> start =
        m_clickStarts.contains(button) ? std::optional<ClickStart>(m_clickStarts.take(button)) : std::nullopt;
    const StateSignature before = start ? start->signature : signature(window);
    m_recorder->setSignature(before);
    std::optional<InteractionEvent::Target> clicked = start ? start->target : std::nullopt;
    // The target read at the press is preferred, as the click itself may have changed what lies
    // under the point. The point of release is tried when the press gave none.
    if (!clicked) clicked = target(position, window);
    if (!clicked) return;

    MacInteractionMonitor* const self = this;
    Clock* const clock = m_clock;
    const InteractionEvent::Target chosen = *clicked;
    // The wait gives the interface time to react. `before` and `chosen` are captured by value, so
    // clicks that overlap within the delay are each compared with their own start.
    OwnedTask::start(this, QStringLiteral("click outcome"),
                     [self, clock, window, before, chosen](CancellationToken token) -> QCoro::Task<void> {
                         auto waiting = clock->sleepFor(outcomeDelayMs, token);
                         co_await std::move(waiting);
                         // Checked before `self` is used again after the wait.
                         token.throwIfCancelled();
                         // The window may have closed meanwhile: then the state is the recorder's alone.
                         const StateSignature after = window ? self->signature(window) : self->m_recorder->signature();
                         self->m_recorder->setSignature(after);
                         self->m_recorder->record(InteractionKind::click, chosen, std::nullopt, after.outcome(before));
                     });
}

// Starts from the recorder's signature and replaces just the parts a window can show, so the
// remaining fields carry over. Without a window the tree revision carries over too, while focus
// and sheets are cleared.
StateSignature MacInteractionMonitor::signature(const QWidget* window) const
{
    StateSignature s = m_recorder ? m_recorder->signature() : StateSignature{};
    s.firstResponder = window && MacTelemetryTagRegistry::isTextInput(window->focusWidget());
    s.presentedSheets = window && MacTelemetryTagRegistry::hasOpenSheet(window) ? QStringList{QStringLiteral("sheet")} : QStringList{};
    if (window) s.viewTreeRevision = viewTreeRevision(window);
    return s;
}

// Hashes the tree breadth first, from the root down, and stops after 1500 widgets, which bounds
// the cost on large windows. Name, class, hidden flag and child count go in; a changed label text
// alone leaves the result as it was.
qint64 MacInteractionMonitor::viewTreeRevision(const QWidget* root)
{
    if (!root) return 0;
    // The seed and the class addresses belong to this process, so revisions can be compared within
    // one run but not stored for the next.
    size_t hash = QHashSeed::globalSeed();
    QQueue<const QWidget*> queue;
    queue.enqueue(root);
    int visited = 0;
    while (!queue.isEmpty() && visited < kMonitorTreeLimit) {
        const QWidget* widget = queue.dequeue();
        ++visited;
        const QString& name = widget->objectName();
        hash = qHashMulti(hash, !name.isEmpty(), name, static_cast<const void*>(widget->metaObject()), widget->isHidden());
        int children = 0;
        for (const QObject* child : widget->children()) {
            if (!child->isWidgetType()) continue;
            ++children;
            queue.enqueue(static_cast<const QWidget*>(child));
        }
        // The child count ties the flat order to the shape. A root with children B and C gives
        // counts 2, 0, 0; a root with B, which holds C, visits the same widgets but gives 1, 1, 0.
        hash = qHashMulti(hash, children);
    }
    return static_cast<qint64>(hash);
}

std::optional<InteractionEvent::Target> MacInteractionMonitor::target(QPoint pointInWindow, const QWidget* window)
{
    if (!window) return std::nullopt;
    const QWidget* hit = window->childAt(pointInWindow);
    // Registered tags are asked first, even when no child widget lies under the point and `hit` is
    // null.
    if (std::optional<InteractionEvent::Target> tagged = MacTelemetryTagRegistry::target(pointInWindow, window, hit))
        return tagged;
    if (!hit || MacTelemetryTagRegistry::hasOpenSheet(window)) return std::nullopt;
    int steps = 0;
    // Climbs from the hit widget through at most 12 widgets, itself included, so a click on a
    // button's inner label finds the button.
    for (const QWidget* w = hit; w && steps < kMonitorAncestorLimit; w = w->parentWidget(), ++steps) {
        // Inside a text input nothing is named: what is typed there is the owner's.
        if (MacTelemetryTagRegistry::isTextInput(w)) continue;
        const QString role = monitorRoleWord(w);
        if (!monitorIsControl(w) && role != QLatin1String("button") && role != QLatin1String("link")) continue;
        InteractionEvent::Target found;
        found.role = role.isEmpty() ? QStringLiteral("control") : role;
        // The accessible label holds titles and names: it never leaves the device.
        const QVariant fixedPath = w->property(TelemetryTapTag::pathProperty);
        // A path property that is set wins over the object name even when it is empty; the target
        // then has a role but no path.
        const QString path = fixedPath.isValid() ? fixedPath.toString() : w->objectName();
        if (!path.isEmpty()) found.path = TelemetryText::prefix(path, kMonitorTextLimit);
        return found;
    }
    return std::nullopt;
}

} // namespace tolvane
