#pragma once
// Where a link opens: a page of the pages host in the page viewer (`page`),
// any other http(s) address in the in-app web sheet (`web`), everything else
// in the system (`system`: other schemes, relative links, and http(s) links
// that carry a user name or password).
//
// The page test reads the address as written: a page address with an
// upper-case scheme, or with a query item "t", is `web`.

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace tolvane {

struct TolvaneLinkRoute {
    enum class Kind { page, web, system };
    Kind kind = Kind::system;
    QString pageId; // page only
    QUrl url;       // web and system

    static TolvaneLinkRoute page(QString id) { return {Kind::page, std::move(id), {}}; }
    static TolvaneLinkRoute web(QUrl url) { return {Kind::web, {}, std::move(url)}; }
    static TolvaneLinkRoute system(QUrl url) { return {Kind::system, {}, std::move(url)}; }

    /// The route of a URL (its fully encoded text is the address as written).
    static TolvaneLinkRoute of(const QUrl& url);
    /// The route of a link as written (a QUrl lowers the scheme's case; the
    /// text keeps it).
    static TolvaneLinkRoute of(const QString& text);

    bool operator==(const TolvaneLinkRoute& o) const
    {
        return kind == o.kind && pageId == o.pageId && url == o.url;
    }
};

} // namespace tolvane
