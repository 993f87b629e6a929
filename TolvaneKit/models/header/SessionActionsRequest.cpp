#include "TolvaneKit/models/header/SessionActionsRequest.h"

#include "TolvaneKit/core/NotificationHub.h"

namespace tolvane {

QString SessionActionsRequest::notificationName() { return QStringLiteral("TolvaneSessionActionsRequested"); }

QString SessionActionsRequest::headerMenuKey() { return QStringLiteral("headerMenu"); }

void SessionActionsRequest::post(NotificationHub& hub, const SessionAccessTarget& target, SessionHeaderMenuBoxRef box)
{
    QVariantMap info;
    info.insert(headerMenuKey(), QVariant::fromValue(std::move(box)));
    hub.post(notificationName(), QVariant::fromValue(target), info);
}

std::optional<SessionActionsRequest> SessionActionsRequest::read(const QVariant& object, const QVariantMap& userInfo)
{
    if (object.metaType() != QMetaType::fromType<SessionAccessTarget>()) return std::nullopt;
    SessionActionsRequest request{object.value<SessionAccessTarget>(), nullptr};
    const QVariant entry = userInfo.value(headerMenuKey());
    if (entry.metaType() == QMetaType::fromType<SessionHeaderMenuBoxRef>())
        request.box = entry.value<SessionHeaderMenuBoxRef>();
    return request;
}

} // namespace tolvane
