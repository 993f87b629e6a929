/*
 * Signs in to and out of the home server over HTTP. login builds the JSON body, posts it, checks
 * the status and then takes the session cookie from the answer's headers through joinedSetCookie
 * and cookieValue; the cookie goes back to the caller and is not kept here. revokeWebCookie is the
 * opposite call and swallows a failed request, whereas login reports it as an APIError.
 */
#include "TolvaneKit/networking/AuthService.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/DeviceIdentity.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/networking/transport/URLSession.h"

namespace tolvane {

namespace {

const QString kLoginPath = QStringLiteral("/api/auth/login");
const QString kLogoutPath = QStringLiteral("/api/auth/logout");

/// All "Set-Cookie" values of an answer joined with ", " (the network layer
/// joins repeated headers with a line break).
QString joinedSetCookie(const HTTPResponseHead& head)
{
    QStringList parts;
    for (const auto& [name, value] : head.headers) {
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) != 0) continue;
        for (const QByteArray& line : value.split('\n'))
            if (!line.trimmed().isEmpty()) parts.append(QString::fromUtf8(line));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

QByteArray AuthService::Body::toOrderedBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("user"), QJsonValue(user));
    w.set(QStringLiteral("password"), QJsonValue(password));
    w.set(QStringLiteral("remember"), QJsonValue(remember));
    w.set(QStringLiteral("deviceLabel"), QJsonValue(deviceLabel));
    return w.toOrderedBytes();
}

AuthService::AuthService(QUrl baseURL, KeychainStore keychain)
    : m_baseURL(std::move(baseURL))
    , m_keychain(std::move(keychain))
{
}

QCoro::Task<QString> AuthService::login(QString user, QString password, bool remember) const
{
    const std::optional<QUrl> url = ServerOrigin::resolve(m_baseURL, kLoginPath);
    if (!url) throw APIError::badURL(kLoginPath);

    URLRequest request;
    request.url = *url;
    request.method = "POST";
    request.timeoutMs = 60'000;
    request.setHeader("Content-Type", "application/json");
    request.setHeader(DeviceIdentity::header, DeviceIdentity::id(m_keychain).toUtf8());
    request.body =
        Body{std::move(user), std::move(password), remember, QString::fromLatin1(DeviceIdentity::label)}.toOrderedBytes();

    URLSession session; // of its own: no cookie jar, no cache, nothing shared
    URLSessionResponse answer;
    try {
        answer = co_await session.data(request);
    } catch (const URLError& e) {
        // Only URLError is translated here; another exception from the transfer leaves login
        // unchanged.
        throw APIError::transport(e.localizedDescription());
    }

    const int status = answer.head.statusCode;
    // Must come before the range check below, which would otherwise report a missing answer as
    // HTTP 0.
    if (status == 0) throw APIError::transport(QStringLiteral("no HTTP response"));
    if (status == 401) throw APIError::httpStatus(401, QStringLiteral("invalid credentials"));
    // Built with httpStatus and not fromStatus, so a 503 HTML page during sign-in is not turned
    // into serverRestarting.
    if (status < 200 || status > 299) throw APIError::httpStatus(status, APIError::errorBodyText(answer.data, 300));
    const std::optional<QString> cookie = cookieValue(QString::fromLatin1(AuthProvider::cookieName), joinedSetCookie(answer.head));
    // cookieValue may return an empty value, as for "cli_session=; Path=/", which is refused just
    // like a missing cookie.
    if (!cookie || cookie->isEmpty()) throw APIError::decoding(kLoginPath, QStringLiteral("no cli_session in Set-Cookie"));
    co_return *cookie;
}

// The URL and the cookie are taken by value, so they stay alive in the coroutine across the await.
// A passed session is only borrowed and must outlive the request.
QCoro::Task<void> AuthService::revokeWebCookie(QUrl baseURL, QString cookie, URLSession* session)
{
    const std::optional<QUrl> url = ServerOrigin::resolve(baseURL, kLogoutPath);
    if (!url) co_return;
    URLRequest request;
    request.url = *url;
    request.method = "POST";
    request.timeoutMs = 60'000;
    AuthProvider::setSessionCookie(request, cookie);
    // The origin of the server actually called (scheme, host and any port).
    request.setHeader("Origin", ServerOrigin::originText(*url).toUtf8());
    // Declared outside the branch so that a session created here lives until the request has
    // finished.
    std::unique_ptr<URLSession> own;
    if (!session) {
        own = std::make_unique<URLSession>();
        session = own.get();
    }
    try {
        co_await session->data(request);
    } catch (...) {
        // Sign-out never fails because of the server.
    }
}

QCoro::Task<void> AuthService::revokeWebCookie(QString cookie, URLSession* session) const
{
    co_await revokeWebCookie(m_baseURL, std::move(cookie), session);
}

// Splits at ";" and then at ",", so attributes and joined headers become separate pieces. From
// "a=1; Path=/, cli_session=xyz; HttpOnly" the piece " cli_session=xyz" is trimmed and gives
// "xyz". The comma in an Expires date only yields pieces that do not start with the name.
std::optional<QString> AuthService::cookieValue(QStringView name, QStringView header)
{
    const QString prefix = name.toString() + QLatin1Char('=');
    for (const QStringView piece : header.tokenize(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        for (const QStringView part : piece.tokenize(QLatin1Char(','), Qt::SkipEmptyParts)) {
            qsizetype start = 0;
            qsizetype end = part.size();
            while (start < end && (part.at(start) == QLatin1Char(' ') || part.at(start) == QLatin1Char('\t'))) ++start;
            while (end > start && (part.at(end - 1) == QLatin1Char(' ') || part.at(end - 1) == QLatin1Char('\t'))) --end;
            const QStringView trimmed = part.sliced(start, end - start);
            // The prefix includes "=", so a search for "cli_session" passes over "cli_session2=1".
            if (trimmed.startsWith(prefix)) return trimmed.sliced(prefix.size()).toString();
        }
    }
    return std::nullopt;
}

// errorDescription shows its signed-out text for a 403 without looking at the body, so the
// server's reason for refusing a sign-in has to be asked for here.
std::optional<QString> AuthService::signInMessage(int status, const QString& body)
{
    if (status == 403 || status == 429) return APIError::serverError(body);
    return std::nullopt;
}

} // namespace tolvane
