/*
 * Loads the error inbox in two separate steps. The private fetch sends an authorized GET and
 * returns status and bytes whatever the status is; the static readers then judge that pair through
 * one shared template. The readers need no connection and can be run on a status and a body alone.
 */
#include "TolvaneKit/networking/errorinbox/ErrorInboxClient.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneKit/networking/transport/URLSession.h"

namespace tolvane {

namespace {

QString errorInboxUnreadable()
{
    return QStringLiteral("The error list could not be read.");
}

// The query escaping of a URL: letters, digits and the characters a query
// may hold unescaped stay; everything else is written as %XX of its UTF-8.
QString errorInboxQueryEscape(const QString& value)
{
    // The test runs on UTF-8 bytes, not characters: a space becomes "%20" and "é", two bytes,
    // becomes "%C3%A9". The cast to unsigned matters because char may be signed, and a byte above
    // 127 would then be formatted as a negative number.
    static const QByteArray keep = QByteArrayLiteral("-._~!$&'()*+,;=:@/?");
    QString out;
    for (const char c : value.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || keep.contains(c);
        if (plain) {
            out += QLatin1Char(c);
        } else {
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

// Reads the body twice: first as the envelope, for "ok" and "error", then as a whole T, and that
// only after the envelope has passed.
template <class T> T errorInboxRead(int status, const QByteArray& body)
{
    const bool success = status >= 200 && status <= 299;
    const auto envelope = ErrorInboxEnvelope::read(body);
    if (success && envelope && envelope->ok == true) {
        try {
            return T::fromJson(json::parse(body));
        } catch (const JsonError&) {
            throw ErrorInboxError(QStringLiteral("Unexpected answer from Tolvane."));
        }
    }
    // Reached by a status outside 2xx, an unreadable envelope or an "ok" that is not true. A
    // server text of 300 characters is cut to its first 240.
    QString text = envelope && envelope->error ? *envelope->error : errorInboxUnreadable();
    throw ErrorInboxError(text.left(ErrorInboxClient::kErrorTextLimit));
}

} // namespace

ErrorInboxClient::ErrorInboxClient(APIClient client, URLSession* session)
    : m_client(std::move(client))
    , m_session(session)
{
}

QString ErrorInboxClient::groupsQuery(const QString& app)
{
    return QStringLiteral("app=") + errorInboxQueryEscape(app) + QStringLiteral("&status=new,open,muted,resolved");
}

ErrorInboxSummary ErrorInboxClient::readSummary(int status, const QByteArray& body)
{
    return errorInboxRead<ErrorInboxSummary>(status, body);
}

ErrorInboxGroups ErrorInboxClient::readGroups(int status, const QByteArray& body)
{
    return errorInboxRead<ErrorInboxGroups>(status, body);
}

QCoro::Task<QPair<int, QByteArray>> ErrorInboxClient::fetch(Endpoint route, CancellationToken token)
{
    auto building = m_client.authorizedRequest(route, QStringLiteral("GET"));
    URLRequest request = co_await std::move(building);
    // Building the request is not given the token, so a cancel during that wait is noticed here,
    // before anything is sent.
    token.throwIfCancelled();
    request.method = "GET";
    request.setHeader("Cache-Control", "no-cache");
    // Order of choice: the session given at construction, then the client's own, then the shared
    // default.
    URLSession* session = m_session ? m_session : m_client.session();
    if (!session) session = APIClient::defaultMutationSession();
    URLSessionResponse answer;
    try {
        auto sending = session->data(request, token);
        answer = co_await std::move(sending);
    } catch (const URLError& e) {
        // The token is asked too, because a cancelled transfer may surface as another URLError; it
        // is then rethrown as it came, not turned into an inbox error.
        if (e.code() == URLError::cancelled || token.isCancelled()) throw;
        throw ErrorInboxError(errorInboxUnreadable());
    }
    // An answer that arrives after the cancel is dropped here.
    token.throwIfCancelled();
    co_return qMakePair(answer.head.statusCode, answer.data);
}

QCoro::Task<ErrorInboxSummary> ErrorInboxClient::summary(CancellationToken token)
{
    auto fetching = fetch(Endpoint::errorInbox(QStringLiteral("summary"), QString()), token);
    const auto [status, body] = co_await std::move(fetching);
    co_return readSummary(status, body);
}

QCoro::Task<ErrorInboxGroups> ErrorInboxClient::groups(QString app, CancellationToken token)
{
    auto fetching = fetch(Endpoint::errorInbox(QStringLiteral("groups"), groupsQuery(app)), token);
    const auto [status, body] = co_await std::move(fetching);
    co_return readGroups(status, body);
}

} // namespace tolvane
