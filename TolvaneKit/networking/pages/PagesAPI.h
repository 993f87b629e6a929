#pragma once
// The client of the home server's pages routes: list, read, open with a
// one-time ticket, delete, the plain address of a page and the address of
// the vault-entry form. Every request starts from the API client's
// authorised request and goes out once on the given URL session.
//
// An answer succeeds only with a 2xx status and an envelope {"ok": true};
// every other answer writes "DROVANIX pages request failed: <status> <path>"
// and fails with the envelope's "error", "The pages request failed
// (<status>)." or "The pages request failed.". A 401 or a login page signs
// nobody out here. A ticket or vault-entry address that fails its checks is
// never returned.

#include "TolvaneKit/models/pages/TolvanePage.h"
#include "TolvaneKit/models/pages/TolvanePagesHost.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/transport/URLRequest.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <exception>

namespace tolvane {

class URLSession;

class PagesAPIError : public std::exception {
public:
    explicit PagesAPIError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const QString& errorDescription() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

class PagesAPI {
public:
    /// `session` is not owned and must outlive every call. The page origin
    /// is the pages origin in force when the client is made.
    PagesAPI(APIClient client, URLSession* session);

    const TolvanePagesHost::Origin& pageOrigin() const { return m_pageOrigin; }

    QCoro::Task<QList<TolvanePage>> list() const;
    QCoro::Task<TolvanePage> page(QString id) const;
    /// The page's address with a one-time ticket, checked against the origin.
    QCoro::Task<QUrl> openURL(QString pageId) const;
    /// The DELETE request (with "Origin"), not sent.
    QCoro::Task<URLRequest> deleteRequest(QString pageId) const;
    QCoro::Task<void> deletePage(QString pageId) const;
    /// The vault-entry form of the home server; the ticket travels only in
    /// the fragment.
    QCoro::Task<QUrl> vaultEntryURL(QString pageId, QString name, QString label, QString requestId) const;
    /// origin + "/p/<id>/?tnd=1"; an invalid URL when it does not form (a
    /// web view never loads a local file in its place).
    QUrl directURL(const QString& pageId) const { return directURL(pageId, m_pageOrigin); }
    static QUrl directURL(const QString& pageId, const TolvanePagesHost::Origin& origin);

    static QString networkErrorPrefix() { return QStringLiteral("Network error: "); }
    static QString unexpectedAnswerMessage() { return QStringLiteral("Unexpected answer from the pages service."); }
    static QString invalidPageLinkMessage() { return QStringLiteral("The page link was not valid."); }
    static QString invalidVaultLinkMessage() { return QStringLiteral("The vault entry link was not valid."); }

    /// Sends once and returns the body of a successful answer (see above).
    static QCoro::Task<QByteArray> send(URLSession* session, URLRequest request);

private:
    APIClient m_client;
    URLSession* m_session;
    TolvanePagesHost::Origin m_pageOrigin;
};

} // namespace tolvane
