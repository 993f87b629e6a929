/*
 * Draws the page links of a message as cards with a title and an "Open" button, and picks which
 * links get one. `links` finds the candidates and drops those the message draws itself, and `make`
 * stacks a card for each one left. A card starts with the link's own text, asks the record cache
 * for the page's title when shown, and updates through `refresh` once it arrives. The identity's
 * generation number guards this path: it tells whether a title was already asked for and whether
 * an arriving one still belongs to the current account.
 */
#include "TolvaneKit/views/pages/PageLinkCard.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/pages/PagesPillStyle.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/stores/pages/PageMetadataCache.h"
#include "TolvaneKit/stores/pages/PagesIdentity.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "TolvaneKit/views/pages/PagesEnvironment.h"
#include "TolvaneKit/views/pages/PagesWebViews.h"

#include <QtCore/QSet>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

PageLinkCard::PageLinkCard(TolvanePageLink link, TolvaneLinkRouter* router, QWidget* parent)
    : PagesCardBackground(parent)
    , m_link(std::move(link))
    , m_router(router)
{
    setObjectName(QStringLiteral("page-link-card"));
    setMaximumWidth(420 + 32);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("page-link-card-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    QFont font = m_title->font();
    font.setPointSizeF(15 * 0.75);
    font.setWeight(QFont::Medium);
    m_title->setFont(font);
    auto* caption = new QLabel(QStringLiteral("Tolvane page"), this);
    QPalette muted = caption->palette();
    muted.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
    caption->setPalette(muted);
    texts->addWidget(m_title);
    texts->addWidget(caption);
    row->addLayout(texts, 1);
    m_open = new QPushButton(QStringLiteral("Open"), this);
    m_open->setObjectName(QStringLiteral("page-link-card-open"));
    m_open->setAccessibleName(QStringLiteral("Open"));
    PagesPillStyle::apply(m_open, PagesPillStyle::Kind::primary);
    row->addWidget(m_open);
    content()->addLayout(row);
    connect(m_open, &QPushButton::clicked, this, [this] {
        // The title is read at the click, so a title loaded since the card was built goes along to
        // the viewer.
        if (m_router) m_router->setPage(PageViewerItem{m_link.pageId, title()});
    });
    const PagesEnvironment* pages = m_router ? m_router->pages() : nullptr;
    // The connection is made only if the router already has its environment, with an identity,
    // when the card is built.
    if (pages && pages->identity)
        connect(pages->identity, &PagesIdentity::generationChanged, this, [this] {
            // The old title goes first, so `refresh` falls back to the link's text at once while
            // the new load runs.
            m_serverTitle.reset();
            refresh();
            loadTitle();
        });
    refresh();
}

QString PageLinkCard::title() const
{
    if (m_serverTitle) return *m_serverTitle;
    if (m_link.linkText) return *m_link.linkText;
    return QStringLiteral("Tolvane page");
}

void PageLinkCard::refresh()
{
    m_title->setText(title());
    m_open->setAccessibleDescription(QStringLiteral("Opens ") + title() + QStringLiteral(" in Tolvane"));
}

void PageLinkCard::showEvent(QShowEvent* event)
{
    PagesCardBackground::showEvent(event);
    const PagesEnvironment* pages = m_router ? m_router->pages() : nullptr;
    if (!pages) return;
    if (PagesWebViews* views = PagesWebViews::get()) views->prepareWarmup(*pages);
    // `m_loadedFor` starts at the largest 64-bit number, so the first show at generation 0 differs
    // and loads. `loadTitle` then stores 0, and the next show finds 0 equal to 0 and does nothing.
    // Without an identity the generation counts as 0.
    if (m_loadedFor != (pages->identity ? pages->identity->generation() : 0)) loadTitle();
}

void PageLinkCard::loadTitle()
{
    const PagesEnvironment* pages = m_router ? m_router->pages() : nullptr;
    if (!pages || !pages->cache) return;
    const std::optional<PagesAPI> api = pages->api();
    if (!api) return;
    QPointer<PagesIdentity> identity = pages->identity;
    const quint64 generation = identity ? identity->generation() : 0;
    // Stored only once a cache and a client are there, so a show without them leaves the number
    // alone and the next show tries again. Stored before the read starts, so a show in the
    // meantime does not begin a second one.
    m_loadedFor = generation;
    QPointer<PageMetadataCache> cache = pages->cache;
    const QString pageId = m_link.pageId;
    OwnedTask::start(this, QStringLiteral("page card title"),
                     [this, cache, identity, generation, api, pageId](CancellationToken token) -> QCoro::Task<void> {
                         if (!cache) co_return;
                         const PagesAPI client = *api;
                         // The function copies the client and the page id and holds nothing of the
                         // card, so it does not depend on the card's lifetime.
                         PageMetadataCache::Load load = [client, pageId](CancellationToken) { return client.page(pageId); };
                         try {
                             QCoro::Task<TolvanePage> reading = cache->page(pageId, load);
                             const TolvanePage page = co_await std::move(reading);
                             // The card's members are touched only after this check, as the task
                             // may have been cancelled during the wait.
                             token.throwIfCancelled();
                             // A load begun at generation 3 that returns at generation 4 carries
                             // the old account's title and is dropped; the change handler has its
                             // own load for 4.
                             if ((identity ? identity->generation() : 0) != generation) co_return;
                             m_serverTitle = page.title;
                             refresh();
                         } catch (const PagesAPIError& error) {
                             // `m_serverTitle` is left as it was, so `title` goes on with its
                             // fallbacks.
                             Log::failure(QStringLiteral("page title load failed (link text kept): %1").arg(error.message()));
                         } catch (const PageIdentityChanged&) {
                             Log::failure(QStringLiteral("page title load failed (link text kept): the account changed"));
                         }
                     });
}

namespace PageLinkCards {

QList<TolvanePageLink> links(const QString& content)
{
    const QList<TolvanePageLink> found = TolvanePageLink::find(content);
    // Without links there is no need to split the text into Markdown blocks.
    if (found.isEmpty()) return {};
    QSet<QString> standalone;
    for (const SessionMarkdownBlock& block : SessionConversationDisplay::markdownBlocks(content, true)) {
        // Only paragraphs count here: a link alone in another kind of block keeps its card.
        if (block.kind != SessionMarkdownBlock::Kind::paragraph) continue;
        if (const std::optional<TolvanePageLink> link = TolvanePageLink::standalone(block.content))
            standalone.insert(link->pageId);
    }
    QList<TolvanePageLink> out;
    // The match is by page id, not by place. If page A stands alone in one paragraph and also
    // occurs inside a sentence, neither link gets a card.
    for (const TolvanePageLink& link : found)
        if (!standalone.contains(link.pageId)) out.append(link);
    return out;
}

QWidget* make(const QString& content, TolvaneLinkRouter* router, QWidget* parent)
{
    const QList<TolvanePageLink> cards = links(content);
    if (cards.isEmpty()) return nullptr;
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("page-link-cards"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Left alignment keeps a card at its own width instead of stretching it across the column.
    for (const TolvanePageLink& link : cards) layout->addWidget(new PageLinkCard(link, router, column), 0, Qt::AlignLeft);
    return column;
}

} // namespace PageLinkCards
} // namespace tolvane
