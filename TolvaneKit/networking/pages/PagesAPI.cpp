#include "TolvaneKit/networking/pages/PagesAPI.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/pages/PageViewerPolicy.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

namespace tolvane {

namespace {

struct PagesEnvelope {
    std::optional<bool> ok;
    std::optional<QString> error;
};

std::optional<PagesEnvelope> pagesEnvelope(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    try {
        const json::ObjectReader r(doc.object());
        return PagesEnvelope{r.optional<bool>(u"ok"), r.optional<QString>(u"error")};
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

/// The operation's answer from a successful body; "Unexpected answer from
/// the pages service." when it does not decode.
template <class F> auto pagesAnswer(const QByteArray& body, F read) -> decltype(read(json::ObjectReader(QJsonObject())))
{
    try {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        return read(json::ObjectReader(doc.object()));
    } catch (const JsonError&) {
        throw PagesAPIError(PagesAPI::unexpectedAnswerMessage());
    }
}

QByteArray pagesOriginHeader(const QUrl& url)
{
    if (url.scheme().isEmpty() || url.host().isEmpty()) return {};
    QByteArray origin = url.scheme().toUtf8() + "://" + url.host(QUrl::FullyEncoded).toUtf8();
    if (url.port() >= 0) origin += ':' + QByteArray::number(url.port());
    return origin;
}

QCoro::Task<URLRequest> pagesRequest(APIClient client, Endpoint route, QByteArray method)
{
    // Every request starts as a GET (the time-out of the route is the same
    // for every method); the real method is set afterwards.
    QCoro::Task<URLRequest> authorized = client.authorizedRequest(route, QStringLiteral("GET"));
    URLRequest request = co_await std::move(authorized);
    request.method = method;
    co_return request;
}

QCoro::Task<QList<TolvanePage>> pagesList(APIClient client, URLSession* session)
{
    QCoro::Task<URLRequest> made = pagesRequest(client, Endpoint::pages(), "GET");
    URLRequest request = co_await std::move(made);
    QCoro::Task<QByteArray> sent = PagesAPI::send(session, std::move(request));
    const QByteArray body = co_await std::move(sent);
    co_return pagesAnswer(body, [](const json::ObjectReader& r) {
        return r.optional<QList<TolvanePage>>(u"pages").value_or(QList<TolvanePage>());
    });
}

QCoro::Task<TolvanePage> pagesRead(APIClient client, URLSession* session, QString id)
{
    QCoro::Task<URLRequest> made = pagesRequest(client, Endpoint::page(id), "GET");
    URLRequest request = co_await std::move(made);
    QCoro::Task<QByteArray> sent = PagesAPI::send(session, std::move(request));
    const QByteArray body = co_await std::move(sent);
    co_return pagesAnswer(body, [](const json::ObjectReader& r) { return r.required<TolvanePage>(u"page"); });
}

QCoro::Task<QUrl> pagesOpen(APIClient client, URLSession* session, TolvanePagesHost::Origin origin, QString pageId)
{
    // The transport never answers from a local cache (every request goes to
    // the network), so the ticket is always fresh.
    QCoro::Task<URLRequest> made = pagesRequest(client, Endpoint::pageOpen(pageId), "GET");
    URLRequest request = co_await std::move(made);
    QCoro::Task<QByteArray> sent = PagesAPI::send(session, std::move(request));
    const QByteArray body = co_await std::move(sent);
    const QString text = pagesAnswer(body, [](const json::ObjectReader& r) { return r.required<QString>(u"url"); });
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && PageViewerPolicy::validTicketURL(url, pageId, origin)) co_return url;
    const QString host = url.isValid() && !url.host().isEmpty() ? url.host() : QStringLiteral("none");
    Log::failure(QStringLiteral("pages open refused an unexpected ticket URL host: %1").arg(host));
    throw PagesAPIError(PagesAPI::invalidPageLinkMessage());
}

QCoro::Task<URLRequest> pagesDeleteRequest(APIClient client, QString pageId)
{
    QCoro::Task<URLRequest> made = pagesRequest(client, Endpoint::page(pageId), "DELETE");
    URLRequest request = co_await std::move(made);
    if (const QByteArray origin = pagesOriginHeader(request.url); !origin.isEmpty()) request.setHeader("Origin", origin);
    co_return request;
}

QCoro::Task<void> pagesDelete(APIClient client, URLSession* session, QString pageId)
{
    QCoro::Task<URLRequest> made = pagesDeleteRequest(client, pageId);
    URLRequest request = co_await std::move(made);
    QCoro::Task<QByteArray> sent = PagesAPI::send(session, std::move(request));
    co_await std::move(sent);
}

QCoro::Task<QUrl> pagesVaultEntry(APIClient client, URLSession* session, QString pageId, QString name, QString label,
                                  QString requestId)
{
    QCoro::Task<URLRequest> made = pagesRequest(client, Endpoint::pageVaultEntryTicket(), "POST");
    URLRequest request = co_await std::move(made);
    if (!request.url.isValid() || request.url.isEmpty()) throw PagesAPIError(PagesAPI::invalidVaultLinkMessage());
    const QUrl server = request.url;
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("pageId"), pageId},
                                             {QStringLiteral("name"), name},
                                             {QStringLiteral("requestId"), requestId}})
                       .toJson(QJsonDocument::Compact);
    QCoro::Task<QByteArray> sent = PagesAPI::send(session, std::move(request));
    const QByteArray body = co_await std::move(sent);
    const QString ticket = pagesAnswer(body, [](const json::ObjectReader& r) { return r.required<QString>(u"ticket"); });

    QUrl address;
    address.setScheme(server.scheme());
    address.setHost(server.host());
    if (server.port() >= 0) address.setPort(server.port());
    address.setPath(QStringLiteral("/vault-entry"));
    QUrlQuery query;
    query.setQueryItems({{QStringLiteral("name"), name},
                         {QStringLiteral("label"), label},
                         {QStringLiteral("page"), pageId},
                         {QStringLiteral("requestId"), requestId},
                         {QStringLiteral("host"), QStringLiteral("native")}});
    address.setQuery(query);
    address.setFragment(QStringLiteral("ticket=") + ticket);
    // https only, or plain http to a loopback server (the stand-in server),
    // and only on the server the ticket came from.
    const bool secure = address.scheme() == QLatin1String("https") ||
                        (address.scheme() == QLatin1String("http") && ServerOrigin::isLoopbackHost(address.host()));
    if (!address.isValid() || !secure || address.host().compare(server.host(), Qt::CaseInsensitive) != 0)
        throw PagesAPIError(PagesAPI::invalidVaultLinkMessage());
    co_return address;
}

} // namespace

PagesAPI::PagesAPI(APIClient client, URLSession* session)
    : m_client(std::move(client))
    , m_session(session)
    , m_pageOrigin(TolvanePagesHost::origin())
{
}

QCoro::Task<QByteArray> PagesAPI::send(URLSession* session, URLRequest request)
{
    const QString path = request.url.path();
    std::optional<URLSessionResponse> response;
    QString transportFailure;
    try {
        QCoro::Task<URLSessionResponse> performed = session->data(std::move(request));
        response = co_await std::move(performed);
    } catch (const URLError& error) {
        transportFailure = error.localizedDescription();
    }
    if (!response) throw PagesAPIError(networkErrorPrefix() + transportFailure);

    const int status = response->head.statusCode;
    const std::optional<PagesEnvelope> envelope = pagesEnvelope(response->data);
    if (status >= 200 && status <= 299 && envelope && envelope->ok == true) co_return std::move(response->data);

    Log::failure(QStringLiteral("pages request failed: %1 %2").arg(status).arg(path));
    if (envelope && envelope->error) throw PagesAPIError(*envelope->error);
    if (status != 0) throw PagesAPIError(QStringLiteral("The pages request failed (%1).").arg(status));
    throw PagesAPIError(QStringLiteral("The pages request failed."));
}

QCoro::Task<QList<TolvanePage>> PagesAPI::list() const
{
    return pagesList(m_client, m_session);
}

QCoro::Task<TolvanePage> PagesAPI::page(QString id) const
{
    return pagesRead(m_client, m_session, std::move(id));
}

QCoro::Task<QUrl> PagesAPI::openURL(QString pageId) const
{
    return pagesOpen(m_client, m_session, m_pageOrigin, std::move(pageId));
}

QCoro::Task<URLRequest> PagesAPI::deleteRequest(QString pageId) const
{
    return pagesDeleteRequest(m_client, std::move(pageId));
}

QCoro::Task<void> PagesAPI::deletePage(QString pageId) const
{
    return pagesDelete(m_client, m_session, std::move(pageId));
}

QCoro::Task<QUrl> PagesAPI::vaultEntryURL(QString pageId, QString name, QString label, QString requestId) const
{
    return pagesVaultEntry(m_client, m_session, std::move(pageId), std::move(name), std::move(label), std::move(requestId));
}

QUrl PagesAPI::directURL(const QString& pageId, const TolvanePagesHost::Origin& origin)
{
    QUrl url = origin.url();
    url.setPath(QStringLiteral("/p/") + pageId + QLatin1Char('/'), QUrl::StrictMode);
    url.setQuery(QStringLiteral("tnd=1"));
    if (!url.isValid() || url.host().isEmpty()) return QUrl();
    return url;
}

} // namespace tolvane
