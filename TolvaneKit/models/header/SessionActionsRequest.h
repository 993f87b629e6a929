#pragma once
// "TolvaneSessionActionsRequested": a session header asks the window's session
// list to show the actions sheet for its session. The object is the session's
// access target, the user information {"headerMenu": a menu box}. `read`
// answers what a listener keeps: the target when the object is one (else
// nothing at all), and the box only when the entry really is one. The header
// also names where its more button is on screen ("anchor", a global
// rectangle), so that the sheet opens under the button.

#include "TolvaneKit/models/header/SessionHeaderMenuBox.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"

#include <QtCore/QRect>
#include <QtCore/QVariant>

#include <optional>

namespace tolvane {

class NotificationHub;

struct SessionActionsRequest {
    SessionAccessTarget target;
    SessionHeaderMenuBoxRef box;
    /// The requesting control's rectangle in global coordinates, when given.
    std::optional<QRect> anchor;

    /// "TolvaneSessionActionsRequested".
    static QString notificationName();
    /// "headerMenu".
    static QString headerMenuKey();
    /// "anchor".
    static QString anchorKey();

    /// Posts the request on `hub`; the poster keeps no reference to the box.
    static void post(NotificationHub& hub, const SessionAccessTarget& target, SessionHeaderMenuBoxRef box,
                     std::optional<QRect> anchor = std::nullopt);
    static std::optional<SessionActionsRequest> read(const QVariant& object, const QVariantMap& userInfo);
};

} // namespace tolvane

Q_DECLARE_METATYPE(tolvane::SessionAccessTarget)
