#pragma once
// The REST client of the home server's Computer service: the status of every
// slot, start and stop, handing control between the owner and the agents,
// the keep-warm list, a home-internet re-check and single input actions.
//
// Every operation is one request through `call`: the API client's
// authorised request (its errors pass unchanged), the real method, a JSON
// body when there is one, sent once. Failures become a `ComputerError`:
// no answer (a cancelled request too) "network"; a status outside 2xx or an
// envelope with "ok": false the server's "code" and "error", else
// "request_failed" and "The Computer request failed (HTTP <status>).", logged
// as "computer request failed: <status> <path>"; an answer that does not
// decode "bad_answer". A 401 is an ordinary failure here: nobody is signed
// out. Input texts and addresses never reach a log line.
//
// An immutable value; copies may be used at once from any task on the main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/computer/ComputerStatus.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/computer/ComputerError.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class URLSession;

/// One input action for a slot, as "human-input" takes it.
struct ComputerHumanInput {
    qint64 slot = 1;
    QString action;
    std::optional<QString> text;
    std::optional<bool> submit;
    std::optional<QString> key;
    std::optional<QString> url;
    std::optional<qint64> x;
    std::optional<qint64> y;
    std::optional<qint64> deltaX;
    std::optional<qint64> deltaY;

    QJsonObject toJson() const;
    friend bool operator==(const ComputerHumanInput&, const ComputerHumanInput&) = default;
};

class ComputerClient {
public:
    /// `session` is not owned; null means the client's own session (or the
    /// process-wide one).
    ComputerClient(APIClient client, URLSession* session);
    /// Over the client's session, else the process-wide one.
    static ComputerClient live(APIClient client);

    const APIClient& apiClient() const { return m_client; }
    URLSession* session() const { return m_session; }

    QCoro::Task<ComputerStatus> status(CancellationToken token = CancellationToken::none()) const;
    /// The answer's "state"; "starting" when absent.
    QCoro::Task<QString> start(qint64 slot, CancellationToken token = CancellationToken::none()) const;
    /// The answer's "state"; "off" when absent.
    QCoro::Task<QString> stop(qint64 slot, CancellationToken token = CancellationToken::none()) const;
    /// Sends "agent" (without its title) only for mode "agent"; returns the
    /// answer's "controller", else the mode sent.
    QCoro::Task<QString> control(QString mode, std::optional<ComputerAgent> agent, qint64 slot,
                                 CancellationToken token = CancellationToken::none()) const;
    /// The answer's "keepWarm"; empty when absent.
    QCoro::Task<QList<qint64>> settings(CancellationToken token = CancellationToken::none()) const;
    /// The answer's "keepWarm"; the list sent when absent.
    QCoro::Task<QList<qint64>> saveSettings(QList<qint64> keepWarm, CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<void> recheckInternet(qint64 slot, CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<void> humanInput(ComputerHumanInput input, CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<void> sendText(QString text, bool submit, qint64 slot) const;
    QCoro::Task<void> sendKey(QString key, qint64 slot) const;
    QCoro::Task<void> navigate(QString url, qint64 slot) const;
    QCoro::Task<void> click(qint64 x, qint64 y, qint64 slot) const;
    QCoro::Task<void> scroll(qint64 deltaX, qint64 deltaY, std::optional<qint64> x, std::optional<qint64> y, qint64 slot) const;

    /// The shared request path: the body of a successful answer (see above).
    static QCoro::Task<QByteArray> call(APIClient client, URLSession* session, Endpoint route, QByteArray method,
                                        std::optional<QByteArray> body, CancellationToken token);

private:
    APIClient m_client;
    URLSession* m_session;
};

} // namespace tolvane
