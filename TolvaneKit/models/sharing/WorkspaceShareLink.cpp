/*
 * Decodes the account-wide share links and their mutation reply, and builds the bodies that revoke
 * one link or all of them. A request comes from one of two factories and is then written as a JSON
 * object or as bytes through one shared writer. Address and status line come from ShareLinkText.
 */
#include "TolvaneKit/models/sharing/WorkspaceShareLink.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sharing/ShareLinkText.h"

namespace tolvane {

QString WorkspaceShareLink::url(const QUrl& webOrigin) const
{
    return ShareLinkText::address(webOrigin, token);
}

QString WorkspaceShareLink::statusLabel() const
{
    // Here an expiry ending in ":00Z" reads as a date and one ending in ":00.000Z" is shown as
    // received, the reverse of ShareLink.
    return ShareLinkText::statusLabel(status, expiresAt, ShareLinkText::ExpiryForm::withoutFraction);
}

QString WorkspaceShareLink::heading() const
{
    // An empty title counts as absent: with no CLI either, the heading is "Shared session · CLI".
    const QString name = title && !title->isEmpty() ? *title : QStringLiteral("Shared session");
    return name + QStringLiteral(" \u00b7 ") + cli.value_or(QStringLiteral("CLI"));
}

WorkspaceShareLink WorkspaceShareLink::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    WorkspaceShareLink link;
    link.token = r.required<QString>(u"token");
    link.title = r.optional<QString>(u"title");
    link.cli = r.optional<QString>(u"cli");
    link.status = r.required<QString>(u"status");
    link.expiresAt = r.optional<QString>(u"expiresAt");
    return link;
}

WorkspaceShareLinksResponse WorkspaceShareLinksResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return WorkspaceShareLinksResponse{r.optional<QList<WorkspaceShareLink>>(u"shares").value_or(QList<WorkspaceShareLink>())};
}

WorkspaceShareMutationRequest WorkspaceShareMutationRequest::revoke(const QString& token)
{
    return WorkspaceShareMutationRequest{QStringLiteral("revoke"), token};
}

WorkspaceShareMutationRequest WorkspaceShareMutationRequest::revokeAll()
{
    return WorkspaceShareMutationRequest{QStringLiteral("revokeAll"), std::nullopt};
}

namespace {

// Both output forms go through this writer, so a member added here reaches the object and the
// bytes alike.
json::ObjectWriter workspaceShareMutationWriter(const WorkspaceShareMutationRequest& request)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("action"), request.action);
    w.setOptional(QStringLiteral("token"), request.token);
    return w;
}

} // namespace

QJsonObject WorkspaceShareMutationRequest::toJson() const
{
    return workspaceShareMutationWriter(*this).toObject();
}

QByteArray WorkspaceShareMutationRequest::toJsonBytes() const
{
    return workspaceShareMutationWriter(*this).toOrderedBytes();
}

WorkspaceShareMutationReply WorkspaceShareMutationReply::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // An absent "ok" stays nullopt, so it can be told apart from an explicit false.
    return WorkspaceShareMutationReply{r.optional<bool>(u"ok")};
}

} // namespace tolvane
