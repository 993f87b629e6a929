#pragma once
// One measured connection operation (a session open, a terminal reconnect or
// a speed test) as a list of named, timed spans, with the platform, network
// and session it concerns.
//
// JSON: every key is the field name; absent optionals ("bytes", "error") are
// left out, never null. Reading is strict: a missing or null required key, a
// wrong JSON type or an enumeration text outside its table fails the whole
// trace (and any list it stands in). Span names are free text.

#include "TolvaneKit/diagnostics/ConnectionTraceContract.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct ConnectionTrace {
    /// The network path when the trace began.
    struct Network {
        ConnectionTraceContract::NetworkType type = ConnectionTraceContract::NetworkType::unknown;
        /// Low-data mode.
        bool constrained = false;
        bool expensive = false;

        QJsonObject toJson() const;
        static Network fromJson(const QJsonValue& json, const QString& path);
        bool operator==(const Network&) const = default;
    };

    /// The session a trace concerns ("server" as machine for the home server).
    struct Target {
        QString machine;
        QString cli;

        QJsonObject toJson() const;
        static Target fromJson(const QJsonValue& json, const QString& path);
        bool operator==(const Target&) const = default;
    };

    /// One timed step.
    struct SpanRecord {
        QString name;
        /// Milliseconds, with fraction.
        double ms = 0;
        std::optional<qint64> bytes;
        bool ok = false;
        std::optional<QString> error;

        SpanRecord() = default;
        SpanRecord(QString name, double ms, std::optional<qint64> bytes, bool ok,
                   std::optional<QString> error = std::nullopt);
        /// Stores the span's wire name.
        SpanRecord(ConnectionTraceContract::Span span, double ms, std::optional<qint64> bytes, bool ok,
                   std::optional<QString> error = std::nullopt);

        QJsonObject toJson() const;
        static SpanRecord fromJson(const QJsonValue& json, const QString& path);
        bool operator==(const SpanRecord&) const = default;
    };

    /// 16 lower-case hex characters; also the trace's id.
    QString traceId;
    ConnectionTraceContract::Platform platform = ConnectionTraceContract::Platform::mac;
    QString appVersion;
    Network network;
    ConnectionTraceContract::Kind kind = ConnectionTraceContract::Kind::open;
    Target target;
    /// When the trace began, e.g. "2025-03-04T05:06:07Z" (never parsed).
    QString startedAt;
    /// In the order they were recorded.
    QList<SpanRecord> spans;

    const QString& id() const { return traceId; }

    /// A new id: eight bytes from the system's random source as 16 lower-case
    /// hex digits.
    static QString makeTraceId();

    QJsonObject toJson() const;
    static ConnectionTrace fromJson(const QJsonValue& json, const QString& path);
    bool operator==(const ConnectionTrace&) const = default;
};

} // namespace tolvane
