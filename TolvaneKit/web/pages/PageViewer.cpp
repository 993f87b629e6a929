/*
 * Builds the page viewer and keeps it in step with its model. Buttons change the model or hand an
 * address to the clipboard or opener; the model's `changed` signal leads to `follow`, which sets
 * the bars, spinner, error panel and vault window from the model's present state. Loading begins
 * when the viewer is shown, not when it is built. Closing is only requested through a signal, so
 * the owner has to act on it.
 */
#include "TolvaneKit/web/pages/PageViewer.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/pages/PagesCardBackground.h"
#include "TolvaneKit/components/pages/PagesPillStyle.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/pages/TolvanePage.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/views/pages/PagesEnvironment.h"
#include "TolvaneKit/web/pages/PageViewerModel.h"
#include "TolvaneKit/web/pages/PageWebPage.h"
#include "TolvaneKit/web/pages/PageWebViewHost.h"
#include "TolvaneKit/web/pages/VaultEntrySheet.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QShortcut>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The text serves as label, accessible name and tooltip alike. An empty `id` leaves the object
// name unset.
QPushButton* pageViewerButton(QWidget* parent, const QString& text, PagesPillStyle::Kind kind, const QString& id = {})
{
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    button->setToolTip(text);
    if (!id.isEmpty()) button->setObjectName(id);
    PagesPillStyle::apply(button, kind);
    return button;
}

// Makes a hidden message bar and hands its label back through `text`. The label takes all the
// stretch, so buttons the caller appends to the layout later sit at the right edge. `follow`
// decides when the bar shows.
QWidget* pageViewerBar(QWidget* parent, const QString& id, QLabel*& text, const QColor& ink)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(id);
    // Without this a plain child widget does not paint the window colour set below.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, RedesignPalette::floating.resolve(parent));
    bar->setPalette(palette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    text = new QLabel(bar);
    // Messages can contain addresses or other outside text, which must appear literally and not as
    // markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    QFont font = text->font();
    // Gives 10.5 points.
    font.setPointSizeF(14 * 0.75);
    text->setFont(font);
    QPalette textPalette = text->palette();
    textPalette.setColor(QPalette::WindowText, ink);
    text->setPalette(textPalette);
    row->addWidget(text, 1);
    bar->hide();
    return bar;
}

} // namespace

PageViewer::PageViewer(PageViewerItem item, const PagesEnvironment* environment, QWidget* parent)
    : PageViewerFrame(parent)
    , m_item(std::move(item))
    , m_environment(environment)
{
    setObjectName(QStringLiteral("page-viewer"));
    setAccessibleName(QStringLiteral("Tolvane page"));
    setMinimumSize(minimumSheetWidth, minimumSheetHeight);
    // Made before the widgets because the web host below needs the model's page. `environment` may
    // be null; the model then gets no API, and the actions that need a clipboard or opener do
    // nothing.
    m_model = new PageViewerModel(m_item.pageId, environment ? environment->api() : std::nullopt, environment, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("page-viewer-header"));
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, RedesignPalette::surface.resolve(this));
    header->setPalette(headerPalette);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new QLabel(m_item.title, header);
    m_title->setObjectName(QStringLiteral("page-viewer-title"));
    // The title comes with the item, so any markup in it is shown as typed.
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(15 * 0.75);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    auto* caption = new QLabel(QStringLiteral("Tolvane page"), header);
    caption->setObjectName(QStringLiteral("page-viewer-caption"));
    QPalette captionPalette = caption->palette();
    captionPalette.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
    caption->setPalette(captionPalette);
    texts->addWidget(m_title);
    texts->addWidget(caption);
    row->addLayout(texts, 1);
    QPushButton* reload = pageViewerButton(header, QStringLiteral("Reload"), PagesPillStyle::Kind::plain,
                                           QStringLiteral("page-viewer-reload"));
    QPushButton* browser = pageViewerButton(header, QStringLiteral("Open in browser"), PagesPillStyle::Kind::plain,
                                            QStringLiteral("page-viewer-open-in-browser"));
    QPushButton* share = pageViewerButton(header, QStringLiteral("Share link"), PagesPillStyle::Kind::plain,
                                          QStringLiteral("page-viewer-share"));
    QPushButton* close = pageViewerButton(header, QStringLiteral("Close"), PagesPillStyle::Kind::plain,
                                          QStringLiteral("page-viewer-close"));
    for (QPushButton* button : {reload, browser, share, close}) row->addWidget(button);
    column->addWidget(header);

    // Both bars are built hidden and sit between header and divider, so showing one pushes the web
    // area down instead of covering it.
    m_confirm = pageViewerBar(this, QStringLiteral("page-viewer-external-confirm"), m_confirmText,
                              RedesignPalette::text.resolve(this));
    QPushButton* openExternal = pageViewerButton(m_confirm, QStringLiteral("Open"), PagesPillStyle::Kind::primary,
                                                 QStringLiteral("page-viewer-external-open"));
    QPushButton* cancelExternal = pageViewerButton(m_confirm, QStringLiteral("Cancel"), PagesPillStyle::Kind::plain,
                                                   QStringLiteral("page-viewer-external-cancel"));
    m_confirm->layout()->addWidget(openExternal);
    m_confirm->layout()->addWidget(cancelExternal);
    column->addWidget(m_confirm);
    m_noticeBar = pageViewerBar(this, QStringLiteral("page-viewer-notice"), m_noticeText, RedesignPalette::danger.resolve(this));
    QPushButton* dismiss = pageViewerButton(m_noticeBar, QStringLiteral("Dismiss"), PagesPillStyle::Kind::plain,
                                            QStringLiteral("page-viewer-notice-dismiss"));
    m_noticeBar->layout()->addWidget(dismiss);
    column->addWidget(m_noticeBar);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    // The web area: the page, the spinner and the error panel in one cell.
    auto* area = new QWidget(this);
    auto* layers = new QGridLayout(area);
    layers->setContentsMargins(0, 0, 0, 0);
    m_web = new PageWebViewHost(m_model->page(), area);
    m_web->setObjectName(QStringLiteral("page-viewer-web"));
    m_web->setAccessibleName(QStringLiteral("Page"));
    layers->addWidget(m_web, 0, 0);
    m_spinner = new QLabel(QStringLiteral("Loading…"), area);
    m_spinner->setObjectName(QStringLiteral("page-viewer-loading"));
    layers->addWidget(m_spinner, 0, 0, Qt::AlignCenter);
    auto* panel = new PagesCardBackground(area);
    panel->setObjectName(QStringLiteral("page-viewer-error"));
    // At most 460 wide; the two side margins of 24 leave up to 412 for the text.
    panel->setMaximumWidth(420 + 40);
    panel->content()->setContentsMargins(24, 24, 24, 24);
    panel->content()->setSpacing(12);
    auto* headline = new QLabel(QStringLiteral("This page could not open."), panel);
    QFont headlineFont = headline->font();
    headlineFont.setWeight(QFont::DemiBold);
    headline->setFont(headlineFont);
    headline->setAlignment(Qt::AlignCenter);
    m_errorText = new QLabel(panel);
    m_errorText->setObjectName(QStringLiteral("page-viewer-error-text"));
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    QPalette mutedPalette = m_errorText->palette();
    mutedPalette.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
    m_errorText->setPalette(mutedPalette);
    QPushButton* tryAgain = pageViewerButton(panel, QStringLiteral("Try again"), PagesPillStyle::Kind::primary,
                                             QStringLiteral("page-viewer-try-again"));
    panel->content()->addWidget(headline);
    panel->content()->addWidget(m_errorText);
    panel->content()->addWidget(tryAgain, 0, Qt::AlignCenter);
    m_errorPanel = panel;
    layers->addWidget(panel, 0, 0, Qt::AlignCenter);
    column->addWidget(area, 1);

    // Reload and "Try again" take the same path. The model is the context object, so the
    // connection ends with it.
    connect(reload, &QPushButton::clicked, m_model, [this] { m_model->load(); });
    connect(tryAgain, &QPushButton::clicked, m_model, [this] { m_model->load(); });
    connect(browser, &QPushButton::clicked, this, &PageViewer::openOutside);
    connect(share, &QPushButton::clicked, this, [this] {
        // No share sheet here: the permanent link goes to the clipboard.
        const QUrl link = TolvanePageLink{m_item.pageId, std::nullopt}.url();
        // Without a clipboard or a valid link the old clipboard content stays. The fully encoded
        // form keeps spaces and non-ASCII characters from breaking the pasted link.
        if (m_environment && m_environment->clipboard && link.isValid())
            m_environment->clipboard->setText(link.toString(QUrl::FullyEncoded));
    });
    connect(close, &QPushButton::clicked, this, &PageViewer::closeRequested);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    // Escape presses the Close button, so both ways out go through the same signal.
    connect(escape, &QShortcut::activated, close, &QPushButton::click);
    connect(openExternal, &QPushButton::clicked, this, [this] {
        // The address is copied out before the next line clears it, otherwise there would be
        // nothing left to open. Clearing comes first so that the question is settled before the
        // opener runs.
        const std::optional<QUrl> url = m_model->pendingExternal();
        m_model->setPendingExternal(std::nullopt);
        if (url && m_environment && m_environment->opener) m_environment->opener->open(*url);
    });
    connect(cancelExternal, &QPushButton::clicked, this, [this] { m_model->setPendingExternal(std::nullopt); });
    connect(dismiss, &QPushButton::clicked, this, [this] { m_model->setNotice(std::nullopt); });
    connect(m_model, &PageViewerModel::changed, this, &PageViewer::follow);
    // Signals only report later changes, so the starting state is applied once by hand, after all
    // the widgets it touches exist.
    follow();
}

PageViewer::~PageViewer()
{
    // The vault window goes first, while the model its callbacks speak to still exists.
    // Disconnecting keeps its closing from calling back into a viewer that is being destroyed.
    if (m_vaultWindow) {
        m_vaultWindow->disconnect(this);
        m_vaultWindow->close();
        delete m_vaultWindow;
    }
    // The view goes before the model's page.
    delete m_web;
    m_web = nullptr;
}

// Changes the title and the id used for the shared link. The model keeps the page id it was built
// with, so the new item must describe the same page.
void PageViewer::setItem(const PageViewerItem& item)
{
    m_item = item;
    m_title->setText(item.title);
}

void PageViewer::showEvent(QShowEvent* event)
{
    PageViewerFrame::showEvent(event);
    // Show events come again after every hide, so this asks for a load only if one is needed; a
    // plain `load()` would start the page over each time.
    m_model->loadIfNeeded();
}

// Reads the whole state anew on each change instead of tracking what changed, so it may run any
// number of times with the same result. The one-time signals at the end need their own memory for
// that.
void PageViewer::follow()
{
    const std::optional<QUrl>& external = m_model->pendingExternal();
    m_confirm->setVisible(external.has_value());
    // The text is replaced only while an address waits; a hidden bar may keep its old one.
    if (external) m_confirmText->setText(PageViewerPolicy::confirmText(*external));
    m_noticeBar->setVisible(m_model->notice().has_value());
    m_noticeText->setText(m_model->notice().value_or(QString()));
    m_spinner->setVisible(m_model->loading());
    m_errorPanel->setVisible(m_model->error().has_value());
    m_errorText->setText(m_model->error().value_or(QString()));
    // The panel shares its grid cell with the web view and the spinner, so it has to be lifted
    // above them.
    if (m_model->error()) m_errorPanel->raise();
    followSecretEntry();
    const std::optional<QString>& submitted = m_model->submittedTo();
    // The model may signal further changes after a submit. With "a" submitted, the first pass
    // reports it and later passes find the same value and stay quiet; a different value would be
    // reported again.
    if (submitted && submitted != m_reportedSubmit) {
        m_reportedSubmit = submitted;
        Q_EMIT this->submitted(*submitted);
        // Comes after `submitted`, so the owner has the result before being asked to close.
        Q_EMIT closeRequested();
    }
}

// Matches the vault window to the model's secret entry: no entry closes an open window, and an
// entry without a window opens one.
void PageViewer::followSecretEntry()
{
    const std::optional<PageVaultEntry>& entry = m_model->secretEntry();
    if (!entry) {
        if (m_vaultWindow) {
            SheetWindow* window = m_vaultWindow;
            // The members are emptied before closing, so a nested call finds no window to close
            // twice. Deletion is deferred because this can run from a callback of the sheet
            // itself.
            m_vaultWindow = nullptr;
            m_vaultSheet = nullptr;
            m_vaultFor.clear();
            window->disconnect(this);
            window->close();
            window->deleteLater();
        }
        return;
    }
    // An unrelated model change must not rebuild the window for the same request, which would
    // discard what the owner has typed.
    if (m_vaultWindow && m_vaultFor == entry->request.requestId) return;
    m_vaultFor = entry->request.requestId;
    // The sheet's callbacks can fire after the model is gone; the guarded pointer then turns them
    // into no-ops.
    QPointer<PageViewerModel> model = m_model;
    auto* sheet = new VaultEntrySheet(
        *entry, m_environment ? m_environment->clock : nullptr,
        [model](const QString& requestId, bool saved, const std::optional<QString>& name) {
            if (model) model->completeSecretEntry(requestId, saved, name);
        },
        [model](const QString& kind) {
            if (model) model->reportVaultEntryError(kind);
        });
    auto* window = new SheetWindow(sheet, this);
    m_vaultSheet = sheet;
    // Stored before presenting, so a `follow` set off while the window appears finds it and does
    // not open a second.
    m_vaultWindow = window;
    window->present();
}

// Asks the model for a browser address and opens it when the answer comes. The task belongs to the
// model and captures the model and opener, not the viewer. The opener is a plain pointer, so it
// must live as long as the task.
void PageViewer::openOutside()
{
    QPointer<PageViewerModel> model = m_model;
    URLOpener* opener = m_environment ? m_environment->opener : nullptr;
    OwnedTask::start(m_model, QStringLiteral("page browser link"), [model, opener](CancellationToken token) -> QCoro::Task<void> {
        QCoro::Task<std::optional<QUrl>> asking = model->browserURL();
        const std::optional<QUrl> url = co_await std::move(asking);
        // Leaves by exception if the task was cancelled during the wait, so no browser opens for a
        // viewer already given up.
        token.throwIfCancelled();
        // No address or no opener means nothing happens.
        if (url && opener) opener->open(*url);
    });
}

// The ideal size, cut to the primary screen with 40 by 60 kept free, but never below the minimum.
// An available area of 1280 by 800 allows at most 1240 by 740.
QSize PageViewer::sizeHint() const
{
    QSize ideal(idealSheetWidth, idealSheetHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableSize() - QSize(40, 60);
        // The order matters: growing to the minimum comes last, so on a very small screen the
        // minimum wins over the available room.
        ideal = ideal.boundedTo(room).expandedTo(QSize(minimumSheetWidth, minimumSheetHeight));
    }
    return ideal;
}

} // namespace tolvane
