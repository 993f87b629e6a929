#pragma once
// Tags of the owner's sessions as "/api/home/session-tags" lists and changes
// them: user tags and system tags ("orchestrator", "worker", "automation"),
// per tagged session its parent, worker counts and status, and the limits
// the server allows.

#include "TolvaneKit/models/organizer/SessionTagIdentity.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct SessionTag {
    QString name;
    /// True for a tag the server assigns.
    bool system = false;
    /// A palette colour name; "slate" when the server sends none.
    QString color = QStringLiteral("slate");

    const QString& id() const { return name; }

    static SessionTag fromJson(const QJsonValue& value, const QString& path);
    /// All three keys.
    QJsonObject toJson() const;

    bool operator==(const SessionTag&) const = default;
};

/// Worker counts of an orchestrating session.
struct SessionTagWorkers {
    qint64 total = 0;
    qint64 finished = 0;
    qint64 working = 0;

    /// "total" must be a whole number ("Worker counts need a total; the
    /// counts are dropped, not read as 0."); `working` is "working", else
    /// "live", else 0; `finished` else 0; wrong kinds count as absent.
    static SessionTagWorkers fromJson(const QJsonValue& value, const QString& path);
    /// "total", "finished", "working"; never "live".
    QJsonObject toJson() const;

    bool operator==(const SessionTagWorkers&) const = default;
};

struct SessionTagEntry {
    QString machine;
    QString cli;
    QString id;
    QList<SessionTag> tags;
    std::optional<SessionTagIdentity> parent;
    /// Counts that do not read (no total) are dropped; the entry still reads.
    std::optional<SessionTagWorkers> workers;
    std::optional<QString> status;

    static SessionTagEntry fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    SessionTagIdentity identity() const { return SessionTagIdentity{machine, cli, id}; }
    QString rowKey() const { return identity().rowKey(); }
    /// A system tag "orchestrator".
    bool isOrchestrator() const;
    /// An orchestrator, or a user tag "master".
    bool isMaster() const;
    /// Any tag named "worker" or "agent".
    bool isAgent() const;

    bool operator==(const SessionTagEntry&) const = default;
};

struct SessionTagLimits {
    qint64 maxUserTags = 5;
    QStringList system;
    QStringList palette;

    /// 5 user tags; "orchestrator", "worker", "automation"; eight colours
    /// ending with "slate".
    static SessionTagLimits fallback();

    /// All three keys required.
    static SessionTagLimits fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    bool operator==(const SessionTagLimits&) const = default;
};

/// The answer of a GET: every tagged session.
struct SessionTagIndex {
    bool ok = false;
    QList<SessionTagEntry> tags;
    /// None: the holder keeps the limits it has.
    std::optional<SessionTagLimits> limits;

    static SessionTagIndex fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
};

/// The answer of adding or removing one tag: the session's whole tag list.
struct SessionTagUpdate {
    struct Session {
        QString machine;
        QString cli;
        QString id;
        QList<SessionTag> tags;

        static Session fromJson(const QJsonValue& value, const QString& path);
        QJsonObject toJson() const;
        QString rowKey() const;
    };

    bool ok = false;
    Session session;

    static SessionTagUpdate fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
};

/// The body of adding or removing one tag.
struct SessionTagChangeRequest {
    enum class Action { add, remove };
    Action action = Action::add;
    SessionTagIdentity session;
    QString tag;

    /// {"action","machine","cli","id","tag"}, all texts.
    QJsonObject toJson() const;
    QByteArray toBytes() const;
};

} // namespace tolvane
