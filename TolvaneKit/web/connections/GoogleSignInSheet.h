#pragma once
// The sign-in window's frame: a header ("Sign in with Google", the page's
// host, "Cancel", also Escape) over a web view on a private, off-the-record
// profile of its own. The page loads only http(s) addresses: a navigation to
// the return link's scheme (redirects included) is caught, never loaded, and
// handed out as `returned`; any other scheme is refused. New windows,
// downloads and device permissions are refused.

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

class QLabel;
class QWebEngineProfile;
class QWebEngineView;

namespace tolvane {

class GoogleSignInPage;

class GoogleSignInSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 560;
    static constexpr int sheetHeight = 680;

    GoogleSignInSheet(const QUrl& address, const QString& callbackScheme, QWidget* parent = nullptr);
    ~GoogleSignInSheet() override;

    QWebEngineView* webView() const { return m_view; }
    QWebEngineProfile* profile() const { return m_profile; }

    QSize sizeHint() const override;

Q_SIGNALS:
    /// The page went to the return link (which was not loaded).
    void returned(const QUrl& link);
    /// The owner pressed Cancel or Escape.
    void cancelRequested();
    /// A page finished loading.
    void pageLoaded(bool ok);

private:
    QWebEngineProfile* m_profile = nullptr;
    GoogleSignInPage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
    QLabel* m_hostLabel = nullptr;
};

} // namespace tolvane
