#pragma once
// The client of "/api/home/machine-display": reads the owner's machine names
// and icons (GET) and saves them (PUT). It reads refused answers itself, so
// every failure is a SessionTagError with the owner's text, except a
// cancelled request (APIError::cancelled) and a failure to authorise the
// request, which is thrown on unchanged.

#include "TolvaneKit/models/machines/MachineDisplayIndex.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tolvane {

class MachineDisplayAPI {
public:
    /// The authorised request of a route for a method: the server's base URL,
    /// the route's time-out, the trace header and the session cookie.
    using Authorize = std::function<QCoro::Task<URLRequest>(Endpoint endpoint, QByteArray method)>;
    /// Performs a prepared request on the API's own URL session.
    using Perform = std::function<QCoro::Task<URLSessionResponse>(URLRequest request)>;

    MachineDisplayAPI(Authorize authorize, Perform perform);

    /// GET the owner's choices.
    QCoro::Task<MachineDisplayIndex> index() const;
    /// PUT the given map (the body holds "machines" alone) and give back the
    /// server's answer.
    QCoro::Task<MachineDisplayIndex> update(QMap<QString, MachineDisplay> machines) const;

    /// "Unexpected answer from /api/home/machine-display."
    static const QString& unexpectedAnswerMessage();

private:
    QCoro::Task<MachineDisplayIndex> send(QByteArray method, std::optional<MachineDisplayIndex> body) const;

    Authorize m_authorize;
    Perform m_perform;
};

} // namespace tolvane
