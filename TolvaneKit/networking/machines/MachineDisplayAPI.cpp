#include "TolvaneKit/networking/machines/MachineDisplayAPI.h"

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/organizer/SessionTagError.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ServerFailure.h"

namespace tolvane {

namespace {

/// scheme "://" host, plus ":" port when the URL names one; empty without a
/// scheme or a host.
QByteArray originOf(const QUrl& url)
{
    if (url.scheme().isEmpty() || url.host().isEmpty()) return {};
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    origin.setPort(url.port());
    return origin.toString(QUrl::FullyEncoded).toUtf8();
}

} // namespace

MachineDisplayAPI::MachineDisplayAPI(APIClient client, URLSession* session)
    : m_client(std::move(client))
    , m_session(session)
{
}

const QString& MachineDisplayAPI::unexpectedAnswerMessage()
{
    static const QString text = QStringLiteral("Unexpected answer from /api/home/machine-display.");
    return text;
}

QCoro::Task<MachineDisplayIndex> MachineDisplayAPI::index() const
{
    return send(m_client, m_session, QStringLiteral("GET"), std::nullopt);
}

QCoro::Task<MachineDisplayIndex> MachineDisplayAPI::update(QMap<QString, MachineDisplay> machines) const
{
    return send(m_client, m_session, QStringLiteral("PUT"), MachineDisplayIndex{std::nullopt, std::move(machines)});
}

QCoro::Task<MachineDisplayIndex> MachineDisplayAPI::send(APIClient client, URLSession* session, QString method,
                                                         std::optional<MachineDisplayIndex> body)
{
    const Endpoint endpoint = Endpoint::machineDisplay();
    QCoro::Task<URLRequest> authorized = client.authorizedRequest(endpoint, method);
    URLRequest request = co_await std::move(authorized);
    request.method = method.toUtf8();
    if (method != QLatin1String("GET")) {
        if (const QByteArray origin = originOf(request.url); !origin.isEmpty()) request.setHeader("Origin", origin);
    }
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = json::toBytes(body->toJson());
    }

    std::optional<URLSessionResponse> response;
    std::exception_ptr failure;
    try {
        QCoro::Task<URLSessionResponse> performed = client.data(std::move(request), session);
        response = co_await std::move(performed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!response) {
        if (APIError::from(failure).kind() == APIError::Case::cancelled) throw APIError::cancelled();
        throw SessionTagError(ServerFailure::unavailableMessage(), ServerFailure::unavailableCode(), 0);
    }

    const int status = response->head.statusCode;
    if (status < 200 || status > 299) throw SessionTagError::from(status, response->data);
    std::optional<MachineDisplayIndex> index;
    try {
        index = json::decode<MachineDisplayIndex>(json::parse(response->data), QString());
    } catch (const JsonError&) {
    }
    if (!index || index->ok != true) throw SessionTagError(unexpectedAnswerMessage(), std::nullopt, status);
    co_return *index;
}

} // namespace tolvane
