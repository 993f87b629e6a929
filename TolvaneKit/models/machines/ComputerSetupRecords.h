#pragma once
// The bodies and answers of adding and removing a computer: the setup ticket,
// its QR check and status, a machine's session listing and its deletion.
// Request bodies write every member; answers read every member as optional
// (unknown keys are ignored) except the three keys of a listed session,
// which are required, so one incomplete session fails the whole listing.

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

namespace SetupTicketBody {
/// {"name": name}.
QByteArray toBytes(const QString& name);
}

namespace SetupQRBody {
/// {"ticket","kind","name"}, in that order.
QByteArray toBytes(const QString& ticket, const QString& kind, const QString& name);
}

namespace SetupStatusBody {
/// {"shortCode": code}.
QByteArray toBytes(const QString& shortCode);
}

struct SetupTicketAnswer {
    std::optional<bool> ok;
    std::optional<QString> ticket;
    std::optional<QString> shortCode;
    std::optional<QString> addUrl;
    /// Read, never shown.
    std::optional<QString> error;

    static SetupTicketAnswer fromJson(const QJsonValue& value, const QString& path);
    friend bool operator==(const SetupTicketAnswer&, const SetupTicketAnswer&) = default;
};

struct SetupStatusAnswer {
    std::optional<bool> ok;
    /// Missing counts as "waiting".
    std::optional<QString> state;
    std::optional<QString> message;
    std::optional<QString> name;
    std::optional<QString> error;

    static SetupStatusAnswer fromJson(const QJsonValue& value, const QString& path);
    friend bool operator==(const SetupStatusAnswer&, const SetupStatusAnswer&) = default;
};

struct RemovalSession {
    QString machine;
    QString cli;
    QString id;
    std::optional<QString> title;

    static RemovalSession fromJson(const QJsonValue& value, const QString& path);
    friend bool operator==(const RemovalSession&, const RemovalSession&) = default;
};

struct RemovalSessionsAnswer {
    std::optional<bool> ok;
    /// Missing counts as empty; read strictly.
    QList<RemovalSession> sessions;
    std::optional<QString> error;

    static RemovalSessionsAnswer fromJson(const QJsonValue& value, const QString& path);
    friend bool operator==(const RemovalSessionsAnswer&, const RemovalSessionsAnswer&) = default;
};

struct SetupRemoveAnswer {
    std::optional<bool> ok;
    std::optional<QString> error;
    /// Missing counts as false.
    bool pcCleaned = false;
    std::optional<QString> note;
    std::optional<QString> tailscaleFollowUp;

    static SetupRemoveAnswer fromJson(const QJsonValue& value, const QString& path);
    friend bool operator==(const SetupRemoveAnswer&, const SetupRemoveAnswer&) = default;
};

} // namespace tolvane
