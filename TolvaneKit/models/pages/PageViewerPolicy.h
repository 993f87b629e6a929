#pragma once
// The rules the page viewer applies to every navigation and new-window
// request of a shown page, the check of a one-time ticket address, and the
// one fresh ticket after the pages host refuses one. Pure; any thread.

#include "TolvaneKit/models/pages/TolvanePagesHost.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

enum class PageNavigationKind { viewerLoad, linkTap, reload, backForward, other };

struct PageNavigationDecision {
    enum class Kind { confirmExternal, loadHere, allow, cancel };
    Kind kind = Kind::cancel;
    QUrl url; // confirmExternal and loadHere
    static PageNavigationDecision allow() { return {Kind::allow, {}}; }
    static PageNavigationDecision cancel() { return {Kind::cancel, {}}; }
    static PageNavigationDecision confirmExternal(QUrl url) { return {Kind::confirmExternal, std::move(url)}; }
    static PageNavigationDecision loadHere(QUrl url) { return {Kind::loadHere, std::move(url)}; }
    bool operator==(const PageNavigationDecision&) const = default;
};

class PageViewerPolicy {
public:
    PageViewerPolicy(QString pageId, TolvanePagesHost::Origin pageOrigin)
        : m_pageId(std::move(pageId)), m_origin(std::move(pageOrigin)) {}

    /// Scheme and host of the pages origin, path "/p/<id>" or below "/p/<id>/".
    bool isThisPage(const QUrl& url) const;
    PageNavigationDecision decide(const QUrl& url, PageNavigationKind kind, bool mainFrame) const;
    PageNavigationDecision decideNewWindow(const std::optional<QUrl>& url, bool userTapped) const;

    static PageNavigationKind navigationKind(bool linkActivated, bool reload, bool backForward, bool viewerLoadPending,
                                             bool mainFrame);
    /// Same scheme, host and port as `origin`, no user or password, path
    /// exactly "/p/<pageId>/", no fragment; the query (the ticket) is not read.
    static bool validTicketURL(const QUrl& url, const QString& pageId, const TolvanePagesHost::Origin& origin);
    /// The service's web app host or any subdomain of it.
    static bool isAppOrigin(const QUrl& url);
    /// "Open <host> in browser?", or "Open this link in browser?" without a host.
    static QString confirmText(const QUrl& url);

private:
    QString m_pageId;
    TolvanePagesHost::Origin m_origin;
};

/// One fresh ticket after a 401 of the pages host, until a load succeeds again.
struct PageTicketRetry {
    bool retried = false;
    bool shouldFetchNewTicket(int status);
};

} // namespace tolvane
