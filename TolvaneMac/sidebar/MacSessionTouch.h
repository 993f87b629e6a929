#pragma once
// The rail's "this session was just used" mark on the home server. The
// sidebar touches a session first whenever the owner opens it (a search
// result, a row of this computer or of another machine) and opens it in the
// same turn: the touch never delays or blocks the open, and a failed one is
// only logged.
//
// The touch service throttles (one touch per session in 30 seconds; the mark
// is dropped when a touch fails, so the next open sends again). Each touch
// goes out with a client built for it, so a changed server address or a new
// sign-in reaches the very next touch: a client kept from the first touch
// would keep the old origin.

#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace tolvane {

class Clock;
class SessionTouchService;

class MacSessionTouch : public QObject {
    Q_OBJECT
public:
    /// `makeClient` builds the client of each touch; `clock` times the throttle.
    MacSessionTouch(std::function<APIClient()> makeClient, Clock* clock, QObject* parent = nullptr);
    ~MacSessionTouch() override;

    /// Starts a touch and returns at once; nobody waits for its outcome.
    void touch(const SessionAccessTarget& target);

    SessionTouchService& service() const { return *m_service; }

Q_SIGNALS:
    /// A touch of `key` ended: `sent` when the server accepted it.
    void touched(const QString& key, bool sent);

private:
    SessionTouchService* m_service;
};

} // namespace tolvane
