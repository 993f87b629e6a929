#pragma once
// One interaction telemetry event and its closed vocabularies.
//
// An event says which device and screen it came from, what kind of
// interaction or measurement it is, what was touched, what came of it, how
// long it took, and a few typed details. Events never carry typed text: key
// presses are reduced to a key class and details are limited by
// InteractionDetailContract.
//
// Encoding: "key" is written only for the kind `key`; "detail" only with the
// entries the contract accepts, and not at all when none is left; absent
// optionals are left out; a view without a session writes "session": null.
// Decoding is strict: an unknown kind, platform or outcome fails the event.

#include "TolvaneKit/telemetry/InteractionDetailValue.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

/// What happened. Raw values equal the case names except "term_input" and
/// "term_echo".
enum class InteractionKind {
    click,
    tap,
    key,
    drag,
    scroll,
    focus,
    nav,
    request,
    socket,
    termInput,
    termEcho,
    error,
    perf,
    hang,
    typing,
};

enum class InteractionPlatform { ios, ipados, mac };

/// Raw values "RESPONDED", "NO_STATE_CHANGE", "ERROR", "INTERRUPTED".
enum class InteractionOutcome { responded, noStateChange, error, interrupted };

QString toString(InteractionKind kind);
QString toString(InteractionPlatform platform);
QString toString(InteractionOutcome outcome);
/// Exact, case-sensitive; nothing for any other text.
std::optional<InteractionKind> interactionKindFromString(QStringView text);
std::optional<InteractionPlatform> interactionPlatformFromString(QStringView text);
std::optional<InteractionOutcome> interactionOutcomeFromString(QStringView text);
/// Every kind in declaration order.
QList<InteractionKind> allInteractionKinds();

struct InteractionEvent {
    struct Device {
        QString id;
        InteractionPlatform platform = InteractionPlatform::mac;
        QString appVersion;

        QJsonObject toJson() const;
        static Device fromJson(const QJsonValue& json, const QString& path);
        bool operator==(const Device&) const = default;
    };

    /// The CLI session a view is about.
    struct Session {
        QString machine;
        QString cli;
        QString id;

        QJsonObject toJson() const;
        static Session fromJson(const QJsonValue& json, const QString& path);
        bool operator==(const Session&) const = default;
    };

    struct View {
        QString screen;
        std::optional<Session> session;
        /// "chat", "terminal", "settings", "computer" or "other".
        QString mode;

        QJsonObject toJson() const;
        static View fromJson(const QJsonValue& json, const QString& path);
        bool operator==(const View&) const = default;
    };

    /// The control or object acted on.
    struct Target {
        std::optional<QString> action;
        std::optional<QString> label;
        std::optional<QString> role;
        std::optional<QString> path;

        QJsonObject toJson() const;
        static Target fromJson(const QJsonValue& json, const QString& path);
        bool operator==(const Target&) const = default;
    };

    qint64 v = 1;
    qint64 seq = 0;
    /// Wall-clock time of recording, e.g. "2026-03-01T09:30:05Z" (kept as text).
    QString t;
    Device device;
    View view;
    InteractionKind kind = InteractionKind::click;
    std::optional<Target> target;
    std::optional<QString> key;
    std::optional<InteractionOutcome> outcome;
    std::optional<qint64> latencyMs;
    std::optional<InteractionDetail> detail;

    /// The event's identity is its sequence number.
    qint64 id() const { return seq; }

    QJsonObject toJson() const;
    static InteractionEvent fromJson(const QJsonValue& json, const QString& path);
    bool operator==(const InteractionEvent&) const = default;
};

} // namespace tolvane
