#pragma once
// "TolvaneSessionActionsRequested": a session header asks the window's session
// list to show the actions sheet for its session. The object is the session's
// access target, the user information {"headerMenu": a menu box}. `read`
// answers what a listener keeps: the target when the object is one (else
// nothing at all), and the box only when the entry really is one.

#include "TolvaneKit/models/header/SessionHeaderMenuBox.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"

#include <QtCore/QVariant>

#include <optional>

namespace tolvane {

class NotificationHub;

struct SessionActionsRequest {
    SessionAccessTarget target;
    SessionHeaderMenuBoxRef box;

    /// "TolvaneSessionActionsRequested".
    static QString notificationName();
    /// "headerMenu".
    static QString headerMenuKey();

    /// Posts the request on `hub`; the poster keeps no reference to the box.
    static void post(NotificationHub& hub, const SessionAccessTarget& target, SessionHeaderMenuBoxRef box);
    static std::optional<SessionActionsRequest> read(const QVariant& object, const QVariantMap& userInfo);
};

} // namespace tolvane

Q_DECLARE_METATYPE(tolvane::SessionAccessTarget)
