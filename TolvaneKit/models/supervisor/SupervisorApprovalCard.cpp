/*
 * Converts an approval card between JSON and its struct. fromJson reads the members one after
 * another and stops at the first that fails, so no half-filled card is returned; toJson writes the
 * same keys back. The session and the arguments are converted by their own types.
 */
#include "TolvaneKit/models/supervisor/SupervisorApprovalCard.h"

namespace tolvane {

SupervisorApprovalCard SupervisorApprovalCard::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SupervisorApprovalCard card;
    card.id = r.required<QString>(u"id");
    card.tool = r.required<QString>(u"tool");
    card.session = r.required<SupervisorSession>(u"session");
    card.actor = r.required<QString>(u"actor");
    card.detail = r.required<QString>(u"detail");
    // The one lenient part of a strict card: inside the arguments, values of other types become
    // text, so a 3 read here is written back as "3".
    card.args = r.required<SupervisorActionArgs>(u"args");
    card.createdAt = r.required<QString>(u"createdAt");
    card.approvedAt = r.optional<QString>(u"approvedAt");
    card.approvedBy = r.optional<QString>(u"approvedBy");
    card.consumedAt = r.optional<QString>(u"consumedAt");
    card.deniedAt = r.optional<QString>(u"deniedAt");
    card.denialReason = r.required<QString>(u"denialReason");
    card.title = r.optional<QString>(u"title");
    return card;
}

QJsonObject SupervisorApprovalCard::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("tool"), tool},
                  {QStringLiteral("session"), session.toJson()},
                  {QStringLiteral("actor"), actor},
                  {QStringLiteral("detail"), detail},
                  {QStringLiteral("args"), args.toJson()},
                  {QStringLiteral("createdAt"), createdAt},
                  {QStringLiteral("denialReason"), denialReason}};
    // Absent members are left out, not written as null. An empty string is present and is written,
    // so reading the result back keeps the two apart.
    if (approvedAt) o.insert(QStringLiteral("approvedAt"), *approvedAt);
    if (approvedBy) o.insert(QStringLiteral("approvedBy"), *approvedBy);
    if (consumedAt) o.insert(QStringLiteral("consumedAt"), *consumedAt);
    if (deniedAt) o.insert(QStringLiteral("deniedAt"), *deniedAt);
    if (title) o.insert(QStringLiteral("title"), *title);
    return o;
}

} // namespace tolvane
