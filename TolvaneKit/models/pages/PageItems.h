#pragma once
// What the link router asks its window to present: a page in the page viewer
// (`PageViewerItem`) or an address in the in-app web sheet (`InAppBrowserItem`).

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace tolvane {

struct PageViewerItem {
    QString pageId;
    QString title;
    const QString& id() const { return pageId; }
    bool operator==(const PageViewerItem&) const = default;
};

struct InAppBrowserItem {
    QUrl url;
    QString id() const { return url.toString(QUrl::FullyEncoded); }
    bool operator==(const InAppBrowserItem&) const = default;
};

} // namespace tolvane
