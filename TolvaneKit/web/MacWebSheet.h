#pragma once
// The in-app web sheet: a header (the document's title, else the host, else
// "Web link"; the host below it; "Open in browser"; "Close", also Escape)
// over a web view that browses with a private, off-the-record profile of its
// own, so nothing is kept between sheets. A page's request for a new window
// loads an http(s) address in the same view and is otherwise ignored; the
// sheet never opens a second window. Unknown schemes ("mailto:" among them)
// never launch a handler, and downloads, camera, microphone and location
// requests are refused. The header follows the view at the end of each load.

#include "TolvaneKit/views/pages/WebSheetView.h"

#include <QtCore/QUrl>

class QLabel;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace tolvane {

class URLOpener;

class MacWebSheet : public WebSheetView {
    Q_OBJECT
public:
    static constexpr int minimumSheetWidth = 900;
    static constexpr int minimumSheetHeight = 640;
    static constexpr int idealSheetWidth = 1100;
    static constexpr int idealSheetHeight = 820;

    MacWebSheet(const QUrl& url, URLOpener* opener, QWidget* parent = nullptr);
    ~MacWebSheet() override;

    const QUrl& url() const { return m_url; }
    QUrl address() const override { return m_url; }
    const QUrl& current() const { return m_current; }
    const QString& title() const { return m_title; }
    QWebEngineView* webView() const { return m_view; }
    QWebEngineProfile* profile() const { return m_profile; }
    int refusedDownloads() const { return m_refusedDownloads; }

    /// The header's title line: `title`, else the host of `current`, else "Web link".
    static QString headerTitle(const QString& title, const QUrl& current);
    QString shownTitle() const;
    QString shownHost() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    /// A load ended and the header follows it.
    void navigationFinished();

private:
    void finished();
    void loadHere(const QUrl& url);

    QUrl m_url;
    QUrl m_current;
    QString m_title;
    URLOpener* m_opener;
    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_hostLabel = nullptr;
    int m_refusedDownloads = 0;
};

} // namespace tolvane
