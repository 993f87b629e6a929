#pragma once
// The client of "/api/home/machine-display": reads the owner's machine names
// and icons (GET) and saves them (PUT). It reads refused answers itself, so
// every failure is a SessionTagError with the owner's text, except a
// cancelled request (APIError::cancelled) and a failure to authorise the
// request, which is thrown on unchanged.

#include "TolvaneKit/models/machines/MachineDisplayIndex.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>

#include <qcoro/qcorotask.h>

namespace tolvane {

class MachineDisplayAPI {
public:
    /// Requests are authorised by `client` and performed on `session` (not
    /// owned; it must outlive the API).
    MachineDisplayAPI(APIClient client, URLSession* session);

    const APIClient& client() const { return m_client; }
    URLSession* session() const { return m_session; }

    /// GET the owner's choices.
    QCoro::Task<MachineDisplayIndex> index() const;
    /// PUT the given map (the body holds "machines" alone) and give back the
    /// server's answer.
    QCoro::Task<MachineDisplayIndex> update(QMap<QString, MachineDisplay> machines) const;

    /// "Unexpected answer from /api/home/machine-display."
    static const QString& unexpectedAnswerMessage();

private:
    static QCoro::Task<MachineDisplayIndex> send(APIClient client, URLSession* session, QString method,
                                                 std::optional<MachineDisplayIndex> body);

    APIClient m_client;
    URLSession* m_session;
};

} // namespace tolvane
