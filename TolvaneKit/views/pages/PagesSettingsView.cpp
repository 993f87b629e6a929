/*
 * Lists the published pages as cards and lets the user open or delete them. The view is drawn from
 * five fields: the list, the status message, the failed flag, and the ids being confirmed and
 * deleted. reload, remove and the card buttons change those fields and then call rebuild, which
 * draws the status line and the cards afresh. Network work runs in tasks started on the view, and
 * a PagesAPIError becomes the status text. The client is asked for again on each call, so a
 * sign-in or sign-out takes effect at the next reload or delete.
 */
#include "TolvaneKit/views/pages/PagesSettingsView.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/pages/PagesCardBackground.h"
#include "TolvaneKit/components/pages/PagesPillStyle.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "TolvaneKit/views/pages/PagesEnvironment.h"
#include "TolvaneKit/views/pages/PagesWebViews.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Sizes are passed in a larger unit and scaled by 0.75 to points: 13 becomes 9.75 and 15.5 becomes
// 11.625.
QLabel* pagesSettingsLabel(QWidget* parent, const QString& text, double points, const DynamicColor& color,
                           QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(points * 0.75);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.resolve(parent));
    label->setPalette(palette);
    return label;
}

} // namespace

PagesSettingsView::PagesSettingsView(TolvaneLinkRouter* router, QWidget* parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("pages-settings"));
    setAccessibleName(QStringLiteral("Pages"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    body->setMaximumWidth(720);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(pagesSettingsLabel(body,
                                         QStringLiteral("Pages are private web pages your CLIs make for you: decision lists, "
                                                        "approval forms, dashboards and mockups. Your answers are saved for "
                                                        "the CLI to read back."),
                                         13, RedesignPalette::muted));
    auto* statusRow = new QHBoxLayout;
    m_statusLabel = pagesSettingsLabel(body, QString(), 13, RedesignPalette::muted);
    m_statusLabel->setObjectName(QStringLiteral("pages-status"));
    statusRow->addWidget(m_statusLabel, 1);
    auto* refresh = new QPushButton(QStringLiteral("Refresh"), body);
    refresh->setObjectName(QStringLiteral("pages-refresh"));
    PagesPillStyle::apply(refresh, PagesPillStyle::Kind::plain);
    statusRow->addWidget(refresh);
    column->addLayout(statusRow);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(12);
    column->addLayout(m_rows);
    column->addStretch(1);
    // The body's layout has to be in place before this call, or the scroll area would not show the
    // body. The scroll area then owns it.
    scroll->setWidget(body);
    connect(refresh, &QPushButton::clicked, this, &PagesSettingsView::reload);
    // With neither a list nor a message yet, this first drawing reads "Loading…". The read itself
    // waits for showEvent.
    rebuild();
}

QString PagesSettingsView::statusLine() const
{
    // A message wins over the count, so "Deleted …" or an error stays until a successful reload
    // clears m_status. An empty list without a message reads "0 pages".
    if (m_status) return *m_status;
    if (!m_pages) return QStringLiteral("Loading…");
    if (m_pages->size() == 1) return QStringLiteral("1 page");
    return QString::number(m_pages->size()) + QStringLiteral(" pages");
}

// Reads the list again on each show event, so coming back to the view picks up pages made in the
// meantime. The warm-up comes first and is skipped when there is no router environment or no web
// views.
void PagesSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const PagesEnvironment* pages = m_router ? m_router->pages() : nullptr;
    if (pages)
        if (PagesWebViews* views = PagesWebViews::get()) views->prepareWarmup(*pages);
    reload();
}

void PagesSettingsView::reload()
{
    // m_router is a QPointer, so a router that has been destroyed reads as null here and is
    // handled like being signed out.
    const PagesEnvironment* pages = m_router ? m_router->pages() : nullptr;
    const std::optional<PagesAPI> api = pages ? pages->api() : std::nullopt;
    if (!api) {
        m_status = signedOutText();
        m_failed = true;
        rebuild();
        return;
    }
    OwnedTask::start(this, QStringLiteral("pages list"), [this, api](CancellationToken token) -> QCoro::Task<void> {
        try {
            QCoro::Task<QList<TolvanePage>> listing = api->list();
            QList<TolvanePage> list = co_await std::move(listing);
            // Checked straight after the await and before any field changes, so a cancelled read
            // leaves the view's state as it was.
            token.throwIfCancelled();
            m_pages = std::move(list);
            // Dropping the message lets statusLine fall back to the count: three pages give "3
            // pages".
            m_status.reset();
            m_failed = false;
        } catch (const PagesAPIError& error) {
            token.throwIfCancelled();
            // m_pages is not touched on failure, so the cards of the last good read stay under the
            // error text.
            m_status = error.message();
            m_failed = true;
        }
        rebuild();
    });
}

// Called from the confirm button with a reference to the page held in that button's click closure.
// The rebuild below retires the button with deleteLater, so the page is still there when the task
// takes its own copy. The task needs that copy because it runs on after the button is gone.
void PagesSettingsView::remove(const TolvanePage& page)
{
    const PagesEnvironment* pages = m_router ? m_router->pages() : nullptr;
    const std::optional<PagesAPI> api = pages ? pages->api() : std::nullopt;
    if (!api) return;
    // Set before the rebuild so that the confirm button is drawn disabled and cannot start a
    // second delete. Any value here disables it, whichever card is asking.
    m_deleting = page.pageId;
    rebuild();
    OwnedTask::start(this, QStringLiteral("page delete"), [this, api, page](CancellationToken token) -> QCoro::Task<void> {
        try {
            QCoro::Task<void> deleting = api->deletePage(page.pageId);
            co_await std::move(deleting);
            token.throwIfCancelled();
            // Only success closes the question. After an error m_confirming stays set, so the card
            // still asks and the delete can be tried again.
            m_confirming.reset();
            // The list is corrected locally without another read. Matching by id rather than by
            // position also works if a reload replaced the list while the delete was running.
            if (m_pages)
                m_pages->removeIf([&page](const TolvanePage& p) { return p.pageId == page.pageId; });
            m_status = QStringLiteral("Deleted \"") + page.title + QStringLiteral("\".");
            m_failed = false;
        } catch (const PagesAPIError& error) {
            token.throwIfCancelled();
            m_status = error.message();
            m_failed = true;
        }
        // Reached after success and after an API error alike. Without it the confirm button would
        // stay disabled following a failed delete.
        m_deleting.reset();
        rebuild();
    });
}

// Draws everything from the fields and keeps nothing of the old cards, so a caller must set its
// fields first.
void PagesSettingsView::rebuild()
{
    m_statusLabel->setText(statusLine());
    QPalette palette = m_statusLabel->palette();
    palette.setColor(QPalette::WindowText, (m_failed ? RedesignPalette::danger : RedesignPalette::muted).resolve(this));
    m_statusLabel->setPalette(palette);
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        // rebuild is often called from a click on a button inside one of these cards. deleteLater
        // lets that click finish before the card and its buttons go; the layout item is separate
        // and can be deleted at once.
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // Before the first successful read there is only the status line. A loaded but empty list gets
    // the empty card below instead.
    if (!m_pages) return;
    QWidget* body = m_statusLabel->parentWidget();
    if (m_pages->isEmpty()) {
        auto* card = new PagesCardBackground(body);
        card->setObjectName(QStringLiteral("pages-empty"));
        card->content()->addWidget(pagesSettingsLabel(card, emptyText(), 13, RedesignPalette::muted));
        m_rows->addWidget(card);
        return;
    }
    // Read once so that all cards measure their "updated" line against the same moment.
    const QDateTime now = Clock::system()->now();
    for (const TolvanePage& page : *m_pages) {
        auto* card = new PagesCardBackground(body);
        card->setObjectName(QStringLiteral("pages-row"));
        card->setProperty("pageId", page.pageId);
        card->content()->setSpacing(10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(pagesSettingsLabel(card, page.title, 15.5, RedesignPalette::text, QFont::Medium));
        for (const QString& line : {page.updatedLine(now), page.madeByLine(), page.sendsLine()})
            texts->addWidget(pagesSettingsLabel(card, line, 12.5, RedesignPalette::muted));
        card->content()->addLayout(texts);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        auto* open = new QPushButton(QStringLiteral("Open"), card);
        open->setObjectName(QStringLiteral("pages-open"));
        PagesPillStyle::apply(open, PagesPillStyle::Kind::primary);
        auto* deleteButton = new QPushButton(QStringLiteral("Delete"), card);
        deleteButton->setObjectName(QStringLiteral("pages-delete"));
        PagesPillStyle::apply(deleteButton, PagesPillStyle::Kind::danger);
        buttons->addWidget(open);
        buttons->addWidget(deleteButton);
        buttons->addStretch(1);
        card->content()->addLayout(buttons);
        // Copied because page refers into m_pages, which a reload or delete can replace before the
        // button is clicked.
        const QString id = page.pageId;
        const QString title = page.title;
        connect(open, &QPushButton::clicked, this, [this, id, title] {
            if (m_router) m_router->setPage(PageViewerItem{id, title});
        });
        connect(deleteButton, &QPushButton::clicked, this, [this, id] {
            // There is one id for the whole view, so only one card asks at a time: pressing Delete
            // on a second card moves the question there.
            m_confirming = id;
            rebuild();
        });
        // An empty m_confirming equals no id, so without a pending question no card gets this row.
        if (m_confirming == page.pageId) {
            auto* confirm = new QHBoxLayout;
            confirm->setSpacing(8);
            confirm->addWidget(pagesSettingsLabel(card, QStringLiteral("Delete this page and its saved answers?"), 14,
                                                  RedesignPalette::text), 1);
            auto* yes = new QPushButton(QStringLiteral("Delete"), card);
            yes->setObjectName(QStringLiteral("pages-delete-confirm"));
            PagesPillStyle::apply(yes, PagesPillStyle::Kind::danger);
            yes->setEnabled(!m_deleting);
            auto* no = new QPushButton(QStringLiteral("Cancel"), card);
            no->setObjectName(QStringLiteral("pages-delete-cancel"));
            PagesPillStyle::apply(no, PagesPillStyle::Kind::plain);
            confirm->addWidget(yes);
            confirm->addWidget(no);
            card->content()->addLayout(confirm);
            connect(yes, &QPushButton::clicked, this, [this, page] { this->remove(page); });
            connect(no, &QPushButton::clicked, this, [this] {
                m_confirming.reset();
                rebuild();
            });
        }
        m_rows->addWidget(card);
    }
}

} // namespace tolvane
