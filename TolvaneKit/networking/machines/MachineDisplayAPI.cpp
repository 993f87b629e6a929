#include "TolvaneKit/networking/machines/MachineDisplayAPI.h"

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/organizer/SessionTagError.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/ServerFailure.h"
#include "TolvaneKit/networking/transport/URLError.h"

namespace tolvane {

namespace {

bool isCancellation(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const URLError& e) {
        return e.code() == URLError::cancelled;
    } catch (const std::exception& e) {
        return APIError::from(e).kind() == APIError::Case::cancelled;
    } catch (...) {
    }
    return false;
}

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

MachineDisplayAPI::MachineDisplayAPI(Authorize authorize, Perform perform)
    : m_authorize(std::move(authorize))
    , m_perform(std::move(perform))
{
}

const QString& MachineDisplayAPI::unexpectedAnswerMessage()
{
    static const QString text = QStringLiteral("Unexpected answer from /api/home/machine-display.");
    return text;
}

QCoro::Task<MachineDisplayIndex> MachineDisplayAPI::index() const
{
    return send("GET", std::nullopt);
}

QCoro::Task<MachineDisplayIndex> MachineDisplayAPI::update(QMap<QString, MachineDisplay> machines) const
{
    return send("PUT", MachineDisplayIndex{std::nullopt, std::move(machines)});
}

QCoro::Task<MachineDisplayIndex> MachineDisplayAPI::send(QByteArray method, std::optional<MachineDisplayIndex> body) const
{
    QCoro::Task<URLRequest> authorized = m_authorize(Endpoint::machineDisplay(), method);
    URLRequest request = co_await std::move(authorized);
    request.method = method;
    if (method != "GET") {
        if (const QByteArray origin = originOf(request.url); !origin.isEmpty()) request.setHeader("Origin", origin);
    }
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = json::toBytes(body->toJson());
    }

    std::optional<URLSessionResponse> response;
    std::exception_ptr failure;
    try {
        QCoro::Task<URLSessionResponse> performed = m_perform(std::move(request));
        response = co_await std::move(performed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!response) {
        if (isCancellation(failure)) throw APIError::cancelled();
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
