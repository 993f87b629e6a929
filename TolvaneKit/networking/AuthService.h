#pragma once
// The client of the home server's sign-in endpoints: sign in with a name and a
// password to obtain the session cookie, revoke a cookie on sign-out, read a
// cookie out of "Set-Cookie", and pick the server's message for a refused
// sign-in. Sign-in runs on a network manager of its own (no cookie jar, no
// cache) and sends no "Cookie" and no "Origin". The password and the cookie
// never reach a log line.

#include "TolvaneKit/networking/KeychainStore.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class URLSession;

class AuthService {
public:
    /// The JSON body of a sign-in, keys in this order.
    struct Body {
        QString user;
        QString password;
        bool remember = false;
        QString deviceLabel;
        QByteArray toOrderedBytes() const;
    };

    /// `keychain` keeps the device id (the application's store by default).
    explicit AuthService(QUrl baseURL, KeychainStore keychain = KeychainStore::application());

    const QUrl& baseURL() const { return m_baseURL; }

    /// POSTs the sign-in and returns the non-empty "cli_session" cookie of the
    /// answer. Throws APIError: badURL, transport, httpStatus (401 with the body
    /// "invalid credentials"; others with the first 300 bytes of the answer),
    /// or decoding when the answer sets no cookie.
    QCoro::Task<QString> login(QString user, QString password, bool remember) const;

    /// Asks the server to revoke `cookie`. Never throws; the answer and any
    /// failure are ignored. Uses `session`, or a session of its own when none.
    static QCoro::Task<void> revokeWebCookie(QUrl baseURL, QString cookie, URLSession* session = nullptr);
    QCoro::Task<void> revokeWebCookie(QString cookie, URLSession* session = nullptr) const;

    /// The value of the first cookie named `name` in a "Set-Cookie" text
    /// (several headers may be joined with ", "); possibly empty.
    static std::optional<QString> cookieValue(QStringView name, QStringView header);
    /// The server's message for a refused sign-in (403 and 429 only).
    static std::optional<QString> signInMessage(int status, const QString& body);

private:
    QUrl m_baseURL;
    KeychainStore m_keychain;
};

} // namespace tolvane
