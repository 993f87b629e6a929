#pragma once
// A tap tag names a control for interaction telemetry: a role ("button",
// "control"...), a short fixed label and a stable path such as
// "composer-send-button". Views tag a control with one line,
//
//     TelemetryTapTag::set(sendButton, QStringLiteral("composer-send-button"));
//
// which stores the tag as a property of the control and lists the control in
// a process-wide registry (weak pointers, in registration order). When a
// click lands, the desktop monitor asks the registry which tagged control
// lies under it (TolvaneMac/telemetry/MacTelemetryTagRegistry).
//
// Labels and paths are fixed texts chosen by the developer: never a title, a
// name or anything the owner typed. A control whose object name carries data
// ("recording-play-<file>") sets `pathProperty` to its fixed prefix instead.

#include "TolvaneKit/telemetry/InteractionEvent.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct TelemetryTapTag {
    /// Never empty ("control" when none was given).
    QString role;
    QString label;
    QString path;

    /// Each text trimmed of white space at both ends and cut to 60 characters;
    /// an empty role becomes "control".
    static TelemetryTapTag make(const QString& role, const QString& label, const QString& path);
    /// The event target: no action, the label and path only when not empty.
    InteractionEvent::Target target() const;

    /// Tags `control` (replacing an earlier tag) and registers it again, with
    /// a new, higher order. `enabled` false keeps it listed but never chosen.
    static void set(QObject* control, const QString& path, const QString& role = QStringLiteral("button"),
                    const QString& label = QString());
    /// Turns a tag on or off without moving it in the registry.
    static void setEnabled(QObject* control, bool enabled);
    /// The tag of `control`, if it has one.
    static std::optional<TelemetryTapTag> of(const QObject* control);
    static bool isEnabled(const QObject* control);

    struct Entry {
        QPointer<QObject> control;
        /// Registration number; the first tag registered has 1.
        qint64 order = 0;
    };
    /// The registered controls still alive, in registration order (entries of
    /// deleted controls are dropped on the way).
    static QList<Entry> registered();

    /// The dynamic property a control with data in its object name sets to
    /// the fixed part of that name.
    static constexpr const char* pathProperty = "telemetryPath";

    bool operator==(const TelemetryTapTag&) const = default;
};

} // namespace tolvane
