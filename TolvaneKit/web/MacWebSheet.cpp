/*
 * Builds a web page view under a small header and keeps that header in step with it. Loads go
 * through loadHere(), both the first one and those from new-window requests, and each end of a
 * load reaches finished(), which stores the address and title before it refreshes the labels.
 * "Open in browser" uses that stored address, so it follows navigation instead of staying at the
 * first link. The sheet does not close itself: the button and Escape only emit closeRequested.
 */
#include "TolvaneKit/web/MacWebSheet.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/platform/URLOpener.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QShortcut>
#include <QtWebEngineCore/QWebEngineDownloadRequest>
#include <QtWebEngineCore/QWebEngineNewWindowRequest>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

bool webSheetIsWeb(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

/// The engine names an untitled document by its address; the header then
/// shows the host instead.
bool webSheetTitleIsAddress(const QString& title, const QUrl& url)
{
    if (title.isEmpty()) return true;
    // For host h, path /a and query q=1, removing the scheme leaves "//h/a?q=1", and mid(2) drops
    // the slashes to give "h/a?q=1". The last form also drops query and fragment: "h/a".
    const QString full = url.toString();
    return title == full || title == url.toString(QUrl::RemoveScheme).mid(2) ||
           title == url.toString(QUrl::RemoveScheme | QUrl::RemoveQuery | QUrl::RemoveFragment).mid(2);
}

} // namespace

MacWebSheet::MacWebSheet(const QUrl& url, URLOpener* opener, QWidget* parent)
    : WebSheetView(parent)
    , m_url(url)
    , m_current(url)
    , m_opener(opener)
{
    setObjectName(QStringLiteral("web-sheet"));
    setAccessibleName(QStringLiteral("Web link"));
    setMinimumSize(minimumSheetWidth, minimumSheetHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    header->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("web-sheet-title"));
    m_titleLabel->setAccessibleName(QStringLiteral("Web page title"));
    // The title comes from the page; with the label's default format, markup in it could be
    // rendered as rich text.
    m_titleLabel->setTextFormat(Qt::PlainText);
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_hostLabel = new QLabel(this);
    m_hostLabel->setObjectName(QStringLiteral("web-sheet-host"));
    m_hostLabel->setAccessibleName(QStringLiteral("Web page host"));
    m_hostLabel->setTextFormat(Qt::PlainText);
    QPalette muted = m_hostLabel->palette();
    muted.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
    m_hostLabel->setPalette(muted);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_hostLabel);
    header->addLayout(texts, 1);
    auto* openOutside = new QPushButton(QStringLiteral("Open in browser"), this);
    openOutside->setObjectName(QStringLiteral("web-sheet-open-in-browser"));
    openOutside->setAccessibleName(QStringLiteral("Open in browser"));
    header->addWidget(openOutside);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("web-sheet-close"));
    close->setAccessibleName(QStringLiteral("Close"));
    header->addWidget(close);
    column->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("web-sheet-divider"));
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    // No storage name: an off-the-record profile, gone with the sheet.
    m_profile = new QWebEngineProfile(this);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // Set on the profile before the page is made; the page's own settings fall back to these.
    m_profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* download) {
        ++m_refusedDownloads;
        download->cancel();
    });
    auto* page = new QWebEnginePage(m_profile, this);
    m_page = page;
    connect(page, &QWebEnginePage::featurePermissionRequested, page,
            [page](const QUrl& origin, QWebEnginePage::Feature feature) {
                // The page's request would stay pending if it were not answered.
                page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        // No second window: an http(s) address loads here, anything else is ignored.
        if (webSheetIsWeb(request.requestedUrl())) loadHere(request.requestedUrl());
    });
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("web-sheet-view"));
    m_view->setAccessibleName(QStringLiteral("Web page"));
    // The view does not take ownership: the page's parent is the sheet, so the destructor deletes
    // both.
    m_view->setPage(page);
    column->addWidget(m_view, 1);
    // The success flag is ignored, so the header is refreshed after a failed load too.
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool) { finished(); });

    connect(openOutside, &QPushButton::clicked, this, [this] {
        // Without an opener the click does nothing.
        if (m_opener) m_opener->open(m_current);
    });
    connect(close, &QPushButton::clicked, this, &MacWebSheet::closeRequested);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works while the focus is on the sheet or a widget inside it, not elsewhere in the
    // window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &MacWebSheet::closeRequested);

    // No title is known yet, so both lines show the link's host until the first load ends.
    m_titleLabel->setText(shownTitle());
    m_hostLabel->setText(shownHost());
    loadHere(url);
}

// Left to the parent's cleanup, the profile, created first, could be deleted while its page still
// used it.
MacWebSheet::~MacWebSheet()
{
    // The view and its page go before their profile.
    delete m_view;
    m_view = nullptr;
    delete m_page;
    m_page = nullptr;
}

// Leaves m_current alone: the header and "Open in browser" stay with the previous address until
// finished() runs.
void MacWebSheet::loadHere(const QUrl& url)
{
    m_view->load(url);
}

void MacWebSheet::finished()
{
    const QUrl now = m_view->url();
    // An empty or invalid address from the view keeps the last good one. This must precede the
    // title check, which compares against m_current.
    if (now.isValid() && !now.isEmpty()) m_current = now;
    const QString title = m_view->title();
    m_title = webSheetTitleIsAddress(title, m_current) ? QString() : title;
    m_titleLabel->setText(shownTitle());
    m_hostLabel->setText(shownHost());
    // Emitted last, so that listeners read the new title and address.
    Q_EMIT navigationFinished();
}

// An address without a host, such as about:blank, gives "Web link" when the title is empty too.
QString MacWebSheet::headerTitle(const QString& title, const QUrl& current)
{
    if (!title.isEmpty()) return title;
    if (!current.host().isEmpty()) return current.host();
    return QStringLiteral("Web link");
}

QString MacWebSheet::shownTitle() const
{
    return headerTitle(m_title, m_current);
}

QString MacWebSheet::shownHost() const
{
    return m_current.host();
}

QSize MacWebSheet::sizeHint() const
{
    QSize ideal(idealSheetWidth, idealSheetHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableSize() - QSize(40, 60);
        // The minimum is applied last and wins over the screen. An available 1000 x 700 leaves
        // room for 960 x 640, which is used; 900 x 600 leaves 860 x 540, which is raised to 900 x
        // 640.
        ideal = ideal.boundedTo(room).expandedTo(QSize(minimumSheetWidth, minimumSheetHeight));
    }
    return ideal;
}

} // namespace tolvane
