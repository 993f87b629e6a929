#pragma once
// The home server's restore history: each machine restore (one line per
// session it tried to reopen) and each restart of a session into a new CLI
// version, and the display entry made of one event. Events are read from
// JSON and never written; every field may be missing, but a present value of
// the wrong type fails the whole answer.

#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct ContinuityHistoryEvent {
    struct Row {
        std::optional<QString> cli;
        std::optional<QString> id;
        std::optional<QString> title;
        std::optional<QString> outcome;
        std::optional<QString> reason;
        static Row fromJson(const QJsonValue& value, const QString& path);
        bool operator==(const Row&) const = default;
    };
    struct Notice {
        std::optional<QString> text;
        std::optional<bool> sent;
        static Notice fromJson(const QJsonValue& value, const QString& path);
        bool operator==(const Notice&) const = default;
    };

    /// "update_restart" for a CLI update; anything else is a restore.
    std::optional<QString> kind;
    std::optional<QString> eventId;
    std::optional<QString> machine;
    std::optional<QString> trigger;
    std::optional<QString> receivedAt;
    std::optional<QString> at;
    std::optional<QString> finishedAt;
    std::optional<QString> createdAt;
    std::optional<QList<Row>> sessions;
    std::optional<Notice> notice;
    std::optional<QString> cli;
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> outcome;
    std::optional<QString> toVersion;

    static ContinuityHistoryEvent fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const ContinuityHistoryEvent&) const = default;
};

struct ContinuityHistoryResponse {
    QList<ContinuityHistoryEvent> events;
    /// "events" required.
    static ContinuityHistoryResponse fromJson(const QJsonValue& value, const QString& path);
};

struct ContinuityHistoryItem {
    struct Row {
        QString name;
        QString text;
        ContinuityRowPresentation::Tone tone = ContinuityRowPresentation::Tone::muted;
        bool operator==(const Row&) const = default;
    };

    QString title;
    std::optional<QDateTime> at;
    QList<Row> rows;
    std::optional<QString> notice;

    /// Outcome code to label (11 codes).
    static const QHash<QString, QString>& outcomes();
    /// Restore trigger code to the label that opens a title (4 codes).
    static const QHash<QString, QString>& triggers();

    static ContinuityHistoryItem make(const ContinuityHistoryEvent& event);

    bool operator==(const ContinuityHistoryItem&) const = default;
};

} // namespace tolvane
