/*
 * Packs a request for the actions sheet into a hub notification and unpacks it on the listener's
 * side. Both halves share the same name and key functions and must agree on the exact stored
 * types, since `read` compares meta types and does not convert.
 */
#include "TolvaneKit/models/header/SessionActionsRequest.h"

#include "TolvaneKit/core/NotificationHub.h"

namespace tolvane {

QString SessionActionsRequest::notificationName() { return QStringLiteral("TolvaneSessionActionsRequested"); }

QString SessionActionsRequest::headerMenuKey() { return QStringLiteral("headerMenu"); }

QString SessionActionsRequest::anchorKey() { return QStringLiteral("anchor"); }

void SessionActionsRequest::post(NotificationHub& hub, const SessionAccessTarget& target, SessionHeaderMenuBoxRef box,
                                 std::optional<QRect> anchor)
{
    QVariantMap info;
    info.insert(headerMenuKey(), QVariant::fromValue(std::move(box)));
    // An anchor without a positive width and height is left out, so the listener sees none.
    if (anchor && anchor->isValid()) info.insert(anchorKey(), *anchor);
    hub.post(notificationName(), QVariant::fromValue(target), info);
}

std::optional<SessionActionsRequest> SessionActionsRequest::read(const QVariant& object, const QVariantMap& userInfo)
{
    // Without this test, value() would yield a default-constructed target for an object of another
    // type.
    if (object.metaType() != QMetaType::fromType<SessionAccessTarget>()) return std::nullopt;
    SessionActionsRequest request{object.value<SessionAccessTarget>(), nullptr};
    const QVariant entry = userInfo.value(headerMenuKey());
    // A wrong or absent entry leaves the box null but keeps the request, so listeners must test
    // the box before using it.
    if (entry.metaType() == QMetaType::fromType<SessionHeaderMenuBoxRef>())
        request.box = entry.value<SessionHeaderMenuBoxRef>();
    const QVariant anchor = userInfo.value(anchorKey());
    if (anchor.metaType() == QMetaType::fromType<QRect>() && anchor.toRect().isValid()) request.anchor = anchor.toRect();
    return request;
}

} // namespace tolvane
