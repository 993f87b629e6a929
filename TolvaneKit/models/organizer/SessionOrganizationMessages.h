#pragma once
// Bodies and answers of "/api/home/session-organization": a read (GET), one
// organisation action (POST) and a save of the pinned order (POST). Decoding
// is strict: a bad entry, a missing "ok" or a wrong type fails the whole
// answer. No answer is compared with the request; callers judge `ok`.

#include "TolvaneKit/models/organizer/SessionOrganizationAction.h"
#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"
#include "TolvaneKit/models/organizer/SessionOrganizationPolicy.h"
#include "TolvaneKit/models/organizer/SessionTagIdentity.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

/// The body of one action.
struct SessionOrganizationActionRequest {
    /// Left out when none (the home server); never written as null.
    std::optional<QString> machine;
    QString cli;
    QString id;
    SessionOrganizationAction action = SessionOrganizationAction::pin;
    std::optional<SessionOrganizationKind> kind;
    /// Written whenever present, false included.
    std::optional<bool> reviewed;

    static SessionOrganizationActionRequest fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    /// Compact JSON bytes, members in field order.
    QByteArray toBytes() const;

    bool operator==(const SessionOrganizationActionRequest&) const = default;
};

/// The body of a pinned-order save: {"action":"reorder-pins","order":[...]},
/// the order written also when empty.
struct SessionOrganizationReorderPinsRequest {
    QList<SessionTagIdentity> order;

    static QString action() { return QStringLiteral("reorder-pins"); }
    /// A refused save without a reason of its own.
    static QString notSavedMessage() { return QStringLiteral("The pinned session order was not saved."); }
    /// A save whose re-read of the organisation was refused without a reason.
    static QString notConfirmedMessage() { return QStringLiteral("The pinned order was not confirmed."); }
    QJsonObject toJson() const;
    QByteArray toBytes() const;
};

/// The answer of a read and of a pinned-order save.
struct SessionOrganizationResponse {
    bool ok = false;
    std::optional<QList<SessionOrganizationEntry>> entries;
    std::optional<SessionOrganizationPolicy> policy;
    std::optional<QString> error;

    static SessionOrganizationResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    /// The session keys of the pinned entries in array order: the pinned
    /// order from the top. `pinOrder` plays no part.
    QStringList pinnedOrder() const;

    bool operator==(const SessionOrganizationResponse&) const = default;
};

/// The answer of an action.
struct SessionOrganizationActionResponse {
    bool ok = false;
    std::optional<SessionOrganizationEntry> entry;
    std::optional<QString> error;

    static SessionOrganizationActionResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    bool operator==(const SessionOrganizationActionResponse&) const = default;
};

namespace SessionOrganizationEntries {
/// The pinned entries' keys in array order (first occurrence of a key wins).
QStringList pinnedOrder(const QList<SessionOrganizationEntry>& entries);
} // namespace SessionOrganizationEntries

} // namespace tolvane
