/*
 * Measures the connection with a series of small requests and one counted download. Both
 * coroutines follow the same path: start a span on the recorder, run the request while catching
 * whatever it throws, check for cancellation, then finish the span as succeeded or failed. The
 * duration returned to the caller is the one the recorder gives back from finish, so the result
 * and the recorded span agree.
 */
#include "TolvaneKit/diagnostics/ConnectionSpeedProbe.h"

#include "TolvaneKit/diagnostics/ConnectionDiagnosticsErrors.h"
#include "TolvaneKit/diagnostics/ConnectionTraceRecorder.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtNetwork/QNetworkReply>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace tolvane {

using SpeedSpan = ConnectionTraceContract::SpeedtestSpan;

QCoro::Task<QList<ConnectionSpeedProbe::PingResult>> ConnectionSpeedProbe::ping(APIClient client,
                                                                               std::shared_ptr<ConnectionTraceRecorder> recorder,
                                                                               CancellationToken token)
{
    // Holds one entry per ping in the order sent; a series that is not cancelled returns pingCount
    // of them.
    QList<PingResult> results;
    for (int i = 0; i < pingCount; ++i) {
        recorder->start(SpeedSpan::ping);
        // The failure is carried out of the catch block because both the cancellation check and
        // the choice of how to finish the span come after it.
        std::exception_ptr failure;
        try {
            auto fetching = client.getData(Endpoint::speedtestPing(), token);
            co_await std::move(fetching);
        } catch (...) {
            failure = std::current_exception();
        }
        // Stands outside the try so that cancellation leaves the coroutine. Inside, it would be
        // caught and reported as one more failed ping.
        token.throwIfCancelled();
        if (!failure) {
            const double ms = recorder->finish(SpeedSpan::ping, std::nullopt, true);
            results.append(PingResult{ms, true, std::nullopt});
            continue;
        }
        const QString text = ConnectionDiagnosticsErrors::text(failure);
        const double ms = recorder->finish(SpeedSpan::ping, std::nullopt, false, text);
        results.append(PingResult{ms, false, text});
    }
    co_return results;
}

QCoro::Task<ConnectionSpeedProbe::DownloadResult> ConnectionSpeedProbe::download(APIClient client,
                                                                                 std::shared_ptr<ConnectionTraceRecorder> recorder,
                                                                                 qint64 bytes, CancellationToken token)
{
    recorder->start(SpeedSpan::download);
    std::exception_ptr failure;
    int status = 0;
    // Shared between this coroutine and the readyRead handler, so the handler's copy keeps the
    // counter alive by itself.
    const auto received = std::make_shared<qint64>(0);
    try {
        // The request is built as a GET and turned into an empty POST below, after its
        // authorisation has been prepared.
        auto building = client.authorizedRequest(Endpoint::speedtestPayload(bytes), QStringLiteral("GET"));
        URLRequest request = co_await std::move(building);
        token.throwIfCancelled();
        request.method = "POST";
        request.setHeader("Content-Length", "0");
        request.body = std::nullopt;
        URLSession* session = client.session() ? client.session() : APIClient::defaultMutationSession();
        QNetworkReply* reply = session->start(request, token);
        // Caught by the handler below, so a request that does not start ends the span as failed
        // like other transport errors.
        if (!reply) throw URLError(URLError::cancelled, QStringLiteral("The request could not be started."));
        // Counted as it arrives, never kept.
        auto* counter = reply;
        // The reply is also the context object, so the connection goes away with it.
        QObject::connect(reply, &QIODevice::readyRead, reply, [counter, received] {
            *received += counter->readAll().size();
        });
        // A reply that has already finished does not emit the signal again, and awaiting it would
        // never resume.
        if (!reply->isFinished()) {
            auto finishing = qCoro(reply, &QNetworkReply::finished);
            co_await std::move(finishing);
        }
        // The handler is detached first, then what is still buffered is added. readAll consumes
        // what it returns, so no byte is counted twice.
        QObject::disconnect(reply, &QIODevice::readyRead, nullptr, nullptr);
        *received += reply->readAll().size();
        const std::optional<URLError> below = URLSession::failureOf(reply);
        status = URLSession::headOf(reply).statusCode;
        reply->deleteLater();
        token.throwIfCancelled();
        // Only a failure without an HTTP status is thrown. With a status such as 404 the code goes
        // on to the status check and reports "HTTP 404".
        if (below && status == 0) throw *below;
    } catch (...) {
        failure = std::current_exception();
    }
    // Repeated after the catch because a cancellation thrown inside the try has been stored as a
    // failure by now.
    token.throwIfCancelled();
    if (failure) {
        const QString text = ConnectionDiagnosticsErrors::text(failure);
        const double ms = recorder->finish(SpeedSpan::download, std::nullopt, false, text);
        co_return DownloadResult{false, ms, text, std::nullopt};
    }
    if (status >= 200 && status <= 299) {
        // Reports the bytes actually counted, not the size asked for in `bytes`.
        const double ms = recorder->finish(SpeedSpan::download, *received, true);
        co_return DownloadResult{true, ms, std::nullopt, *received};
    }
    const QString text = QStringLiteral("HTTP ") + QString::number(status);
    const double ms = recorder->finish(SpeedSpan::download, std::nullopt, false, text);
    co_return DownloadResult{false, ms, text, std::nullopt};
}

} // namespace tolvane
