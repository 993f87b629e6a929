/*
 * Keeps each tag as dynamic properties on its control, while a process-wide list holds only weak
 * pointers and registration numbers. A caller gets the live controls from registered() and reads
 * each one's text and state back through of() and isEnabled(). Turning a tag on or off changes a
 * property alone, so the list order stays as it was.
 */
#include "TolvaneKit/telemetry/TelemetryTapTag.h"

#include "TolvaneKit/telemetry/TelemetryText.h"

#include <QtCore/QThread>
#include <QtCore/QVariant>

namespace tolvane {

namespace {

constexpr const char* kTapTagRoleProperty = "telemetryTapTag.role";
constexpr const char* kTapTagLabelProperty = "telemetryTapTag.label";
constexpr const char* kTapTagPathProperty = "telemetryTapTag.path";
constexpr const char* kTapTagDisabledProperty = "telemetryTapTag.disabled";
constexpr qsizetype kTapTagTextLimit = 60;

struct TapTagRegistry {
    QList<TelemetryTapTag::Entry> entries;
    qint64 nextOrder = 0;
};

// The list is created on first use and has no lock, so callers have to stay on one thread; even
// registered() changes it.
TapTagRegistry& tapTagRegistry()
{
    static TapTagRegistry registry;
    return registry;
}

QString tapTagText(const QString& text)
{
    return TelemetryText::prefix(text.trimmed(), kTapTagTextLimit);
}

} // namespace

TelemetryTapTag TelemetryTapTag::make(const QString& role, const QString& label, const QString& path)
{
    TelemetryTapTag tag{tapTagText(role), tapTagText(label), tapTagText(path)};
    // Tested after trimming, so a role made only of spaces also becomes "control".
    if (tag.role.isEmpty()) tag.role = QStringLiteral("control");
    return tag;
}

InteractionEvent::Target TelemetryTapTag::target() const
{
    InteractionEvent::Target target;
    if (!label.isEmpty()) target.label = label;
    target.role = role;
    if (!path.isEmpty()) target.path = path;
    return target;
}

void TelemetryTapTag::set(QObject* control, const QString& path, const QString& role, const QString& label)
{
    if (!control) return;
    Q_ASSERT(QThread::currentThread() == control->thread());
    const TelemetryTapTag tag = make(role, label, path);
    control->setProperty(kTapTagRoleProperty, tag.role);
    control->setProperty(kTapTagLabelProperty, tag.label);
    control->setProperty(kTapTagPathProperty, tag.path);
    TapTagRegistry& registry = tapTagRegistry();
    // Dropping the old entry first keeps one entry per control. Tagging A, B and then A again
    // leaves B with 2 and A with 3.
    registry.entries.removeIf([control](const Entry& entry) { return entry.control.isNull() || entry.control == control; });
    registry.entries.append(Entry{QPointer<QObject>(control), ++registry.nextOrder});
}

void TelemetryTapTag::setEnabled(QObject* control, bool enabled)
{
    // Setting an invalid QVariant removes the dynamic property, and isEnabled() reads a missing
    // property as enabled.
    if (control) control->setProperty(kTapTagDisabledProperty, enabled ? QVariant() : QVariant(true));
}

std::optional<TelemetryTapTag> TelemetryTapTag::of(const QObject* control)
{
    if (!control) return std::nullopt;
    const QVariant role = control->property(kTapTagRoleProperty);
    // set() stores a role every time, so its presence tells a tagged control from an untagged one,
    // even when label and path are empty.
    if (!role.isValid()) return std::nullopt;
    return TelemetryTapTag{role.toString(), control->property(kTapTagLabelProperty).toString(),
                           control->property(kTapTagPathProperty).toString()};
}

bool TelemetryTapTag::isEnabled(const QObject* control)
{
    return control && !control->property(kTapTagDisabledProperty).toBool();
}

QList<TelemetryTapTag::Entry> TelemetryTapTag::registered()
{
    TapTagRegistry& registry = tapTagRegistry();
    registry.entries.removeIf([](const Entry& entry) { return entry.control.isNull(); });
    return registry.entries;
}

} // namespace tolvane
