/*
 * Builds the sign-in sheet: a header with the current host and Cancel, over a web view with its
 * own page and profile. The page class checks each navigation request, while the sheet also
 * watches load reports. Both paths meet in `handOut`, which passes the return link on once, and
 * the sheet emits it as `returned`. Handlers are attached before the first load, and teardown runs
 * view, page, profile.
 */
#include "TolvaneKit/web/connections/GoogleSignInSheet.h"

#include "TolvaneKit/components/RedesignPalette.h"

#include <QtGui/QShortcut>
#include <QtWebEngineCore/QWebEngineDownloadRequest>
#include <QtWebEngineCore/QWebEngineNewWindowRequest>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineLoadingInfo>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>

namespace tolvane {

/// Decides every navigation of the sign-in page.
class GoogleSignInPage : public QWebEnginePage {
public:
    // The scheme is given without a colon, as `QUrl::scheme()` returns it. It is kept in lower
    // case, so "Tolvane" given here matches a link that starts with "tolvane:".
    GoogleSignInPage(QWebEngineProfile* profile, QString callbackScheme, QObject* parent)
        : QWebEnginePage(profile, parent)
        , m_callbackScheme(callbackScheme.toLower())
    {
    }
    /// Called (queued, once) with the return link.
    std::function<void(const QUrl&)> onReturn;

    const QString& callbackScheme() const { return m_callbackScheme; }
    /// Hands the return link out after the current engine call returns (the
    /// page refuses or aborts its load first), once.
    void handOut(const QUrl& link)
    {
        // One return can be seen several times, as a navigation request and as load reports; the
        // first sighting wins.
        if (m_handedOut) return;
        m_handedOut = true;
        // The page is the context object, so a call still queued when the page is deleted is
        // dropped.
        QMetaObject::invokeMethod(
            this, [this, link] { if (onReturn) onReturn(link); }, Qt::QueuedConnection);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        const QString scheme = url.scheme().toLower();
        if (scheme == m_callbackScheme) {
            handOut(url);
            return false;
        }
        // Refuses the rest, such as "file:" or "data:" addresses.
        return scheme == QLatin1String("http") || scheme == QLatin1String("https");
    }

private:
    QString m_callbackScheme;
    bool m_handedOut = false;
};

GoogleSignInSheet::GoogleSignInSheet(const QUrl& address, const QString& callbackScheme, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("google-sign-in-sheet"));
    setAccessibleName(QStringLiteral("Sign in with Google"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 12, 12, 12);
    header->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Sign in with Google"), this);
    title->setObjectName(QStringLiteral("google-sign-in-title"));
    title->setAccessibleName(QStringLiteral("Sign in with Google"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_hostLabel = new QLabel(address.host(), this);
    m_hostLabel->setObjectName(QStringLiteral("google-sign-in-host"));
    m_hostLabel->setAccessibleName(QStringLiteral("Sign-in page host"));
    // The host is shown literally, never read as rich text.
    m_hostLabel->setTextFormat(Qt::PlainText);
    QPalette muted = m_hostLabel->palette();
    muted.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
    m_hostLabel->setPalette(muted);
    texts->addWidget(title);
    texts->addWidget(m_hostLabel);
    header->addLayout(texts, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("google-sign-in-cancel"));
    cancel->setAccessibleName(QStringLiteral("Cancel sign-in"));
    header->addWidget(cancel);
    column->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    // No storage name: an off-the-record profile, gone with the window.
    m_profile = new QWebEngineProfile(this);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // Links such as "mailto:" are not passed to another application.
    m_profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, [](QWebEngineDownloadRequest* download) { download->cancel(); });
    m_page = new GoogleSignInPage(m_profile, callbackScheme, this);
    // Answers at once with a refusal for that origin and feature, so no request is left waiting
    // for a prompt that this window does not have.
    connect(m_page, &QWebEnginePage::featurePermissionRequested, m_page,
            [page = m_page](const QUrl& origin, QWebEnginePage::Feature feature) {
                page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    // A page's new window is ignored: the sign-in stays in this one.
    connect(m_page, &QWebEnginePage::newWindowRequested, this, [](QWebEngineNewWindowRequest&) {});
    m_page->onReturn = [this](const QUrl& link) { Q_EMIT returned(link); };
    // A server redirect to the return link reaches no navigation request: the
    // engine stops that load (the link's scheme has no handler) and says so here.
    connect(m_page, &QWebEnginePage::loadingChanged, this, [page = m_page](const QWebEngineLoadingInfo& info) {
        // One load may report both its start and its failure with the same link; `handOut` lets
        // only the first through.
        if (info.url().scheme().toLower() == page->callbackScheme()) page->handOut(info.url());
    });
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("google-sign-in-view"));
    m_view->setAccessibleName(QStringLiteral("Google sign-in page"));
    m_view->setPage(m_page);
    column->addWidget(m_view, 1);
    // Redirects can end on another host, so the label follows the view's address after each load.
    // An address without a host, such as a blank page, leaves the last host standing.
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        const QUrl now = m_view->url();
        if (!now.host().isEmpty()) m_hostLabel->setText(now.host());
        Q_EMIT pageLoaded(ok);
    });

    connect(cancel, &QPushButton::clicked, this, &GoogleSignInSheet::cancelRequested);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works while the focus is on the sheet or a widget inside it, the web view included.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &GoogleSignInSheet::cancelRequested);

    // Loading comes last, so that even the first navigation meets the scheme check and the
    // handlers above.
    m_view->load(address);
}

// Left to itself, Qt would delete the children in the order they were made, the profile first. A
// web page must not outlive the profile it uses, hence the explicit order.
GoogleSignInSheet::~GoogleSignInSheet()
{
    // The view and its page go before their profile.
    delete m_view;
    m_view = nullptr;
    delete m_page;
    m_page = nullptr;
}

QSize GoogleSignInSheet::sizeHint() const
{
    return QSize(sheetWidth, sheetHeight);
}

} // namespace tolvane
