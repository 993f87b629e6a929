/*
 * Serialises the bodies of the supervisor requests that act on one session. Each toJsonBytes fills
 * a json::ObjectWriter, nesting the writers of the session and the arguments, and returns its
 * ordered bytes. The sequence of set calls is therefore part of the format: moving one moves the
 * member.
 */
#include "TolvaneKit/models/supervisor/SupervisorRequests.h"

namespace tolvane {

QByteArray SupervisorPreflightRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("session"), session.writer());
    w.setOptional(QStringLiteral("targetCli"), targetCLI);
    return w.toOrderedBytes();
}

QByteArray SupervisorApprovalRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("tool"), tool).set(QStringLiteral("session"), session.writer()).set(QStringLiteral("args"), args.writer());
    return w.toOrderedBytes();
}

QByteArray SupervisorApproveRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    // Carries no arguments, only the approval id; the execute body sends both.
    w.set(QStringLiteral("tool"), tool).set(QStringLiteral("session"), session.writer()).set(QStringLiteral("approvalId"), approvalID);
    return w.toOrderedBytes();
}

QByteArray SupervisorExecuteRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    // The struct declares approvalID before args, but the body has them the other way round.
    w.set(QStringLiteral("tool"), tool)
        .set(QStringLiteral("session"), session.writer())
        .set(QStringLiteral("args"), args.writer())
        .set(QStringLiteral("approvalId"), approvalID);
    return w.toOrderedBytes();
}

QByteArray SupervisorDenyRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("tool"), tool).set(QStringLiteral("session"), session.writer());
    // Set between the session and the approval id to hold its place; without a reason those two
    // simply follow each other.
    w.setOptional(QStringLiteral("reason"), reason);
    w.set(QStringLiteral("approvalId"), approvalID);
    return w.toOrderedBytes();
}

} // namespace tolvane
