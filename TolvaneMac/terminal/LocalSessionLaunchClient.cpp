/*
 * Sends the session listener one authorised GET and turns its answer into success or an exception.
 * launch() gets the token, then the endpoint of this computer, builds the URL with triggerURL()
 * and awaits the response. Of the endpoint it uses only the host, since the port comes from
 * RemoteLaunchers and the credential is the bearer token. Failed answers carry a shortened body,
 * which errorDescription() shows.
 */
#include "TolvaneMac/terminal/LocalSessionLaunchClient.h"

#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/terminal/FleetTerminals.h"
#include "TolvaneMac/terminal/RemoteLaunchers.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QUrlQuery>

namespace tolvane {

LocalSessionLaunchError::LocalSessionLaunchError(Case c, int status, QString body)
    : std::runtime_error("session listener error"), m_case(c), m_status(status), m_body(std::move(body))
{
}

LocalSessionLaunchError LocalSessionLaunchError::http(int status, QString body)
{
    return LocalSessionLaunchError(Case::http, status, std::move(body));
}

LocalSessionLaunchError LocalSessionLaunchError::invalidURL()
{
    // The status 0 is a filler; errorDescription() returns before using it in this case.
    return LocalSessionLaunchError(Case::invalidURL, 0, {});
}

QString LocalSessionLaunchError::errorDescription() const
{
    if (m_case == Case::invalidURL) return QStringLiteral("Could not build the local session-listener URL.");
    const QString prefix = QStringLiteral("The Mac session listener returned HTTP ") + QString::number(m_status);
    const QString trimmed = m_body.trimmed();
    // A body of blanks counts as none: 503 with " busy\n" ends in "HTTP 503: busy", with "\n" in
    // "HTTP 503."
    if (trimmed.isEmpty()) return prefix + QLatin1Char('.');
    return prefix + QStringLiteral(": ") + trimmed;
}

namespace LocalSessionLaunchClient {

std::optional<QUrl> triggerURL(const QString& host, const QString& action, const QString& cli, const QString& id,
                               const std::optional<QString>& model)
{
    std::optional<QUrl> url = FleetTerminals::url(QStringLiteral("http"), host, RemoteLaunchers::listenerPort(),
                                                  QStringLiteral("/trigger"));
    if (!url) return std::nullopt;
    // Values escaped with the unreserved set, so "&", "=", "+" and "#" stay data.
    const auto escape = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    QString query = QStringLiteral("action=") + escape(action) + QStringLiteral("&cli=") + escape(cli) +
                    QStringLiteral("&id=") + escape(id);
    if (model && !model->isEmpty()) query += QStringLiteral("&model=") + escape(*model);
    // The values are already escaped, an id "a&b" being "a%26b" by now, so strict mode takes the
    // query as written instead of repairing it.
    url->setQuery(query, QUrl::StrictMode);
    if (!url->isValid()) return std::nullopt;
    return url;
}

QString keptBody(const QByteArray& body)
{
    const QByteArray head = body.left(keptBodyBytes);
    // Stateless, because the head is decoded in a single call with no later bytes to continue it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(head);
    if (decoder.hasError()) return {};
    return text;
}

QCoro::Task<void> launch(QString action, QString cli, QString id, std::optional<QString> model, URLSession* session)
{
    // Comes first, so a token error ends the launch before the endpoints file is read.
    const QString token = FleetAPI::localListenerToken();
    QCoro::Task<TerminalEndpoint> lookup = FleetTerminals::endpointAsync(MachineID::mac(), FleetTerminals::configPath());
    const TerminalEndpoint endpoint = co_await lookup;
    const std::optional<QUrl> url = triggerURL(endpoint.host, action, cli, id, model);
    if (!url) throw LocalSessionLaunchError::invalidURL();
    URLRequest request;
    request.url = *url;
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    request.timeoutMs = timeoutMs;
    URLSession* use = session ? session : FleetAPI::networkSession();
    QCoro::Task<URLSessionResponse> sending = use->data(request);
    const URLSessionResponse response = co_await sending;
    const int status = response.head.statusCode;
    // A 401 still reaches the throw below. Nothing is sent again here, so a newly read token
    // serves only a later launch.
    if (status == 401) FleetAPI::forgetListenerToken();
    else if (status >= 200 && status <= 299) co_return;
    throw LocalSessionLaunchError::http(status, keptBody(response.data));
}

} // namespace LocalSessionLaunchClient
} // namespace tolvane
