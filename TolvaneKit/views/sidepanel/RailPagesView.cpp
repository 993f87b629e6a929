/*
 * Shows the store's pages as rows, newest first, under a caption that counts the waiting ones.
 * Snapshot and status changes run refresh, which sets the caption, the empty text and the model's
 * rows from the current snapshot. A row number is only a position in the sorted order, so a click
 * sorts the snapshot again in the same way to find its page.
 */
#include "TolvaneKit/views/sidepanel/RailPagesView.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/sidepanel/RailLinks.h"
#include "TolvaneKit/models/sidepanel/RailTime.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/sidepanel/RailCaption.h"
#include "TolvaneKit/views/sidepanel/RailEmpty.h"
#include "TolvaneKit/views/sidepanel/RailRowList.h"

#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace tolvane {

RailPagesView::RailPagesView(RailStore* store, std::optional<QUrl> base, std::function<void()> warmup, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_base(std::move(base))
    , m_warmup(std::move(warmup))
    , m_model(new RailRowModel(this))
{
    setObjectName(QStringLiteral("rail-pages"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_caption = new RailCaption(QString(), this);
    m_empty = new RailEmpty(QStringLiteral("No pages for this session yet."), this);
    m_list = new RailRowList(m_model, QStringLiteral("rail-pages-list"), this);
    layout->addWidget(m_caption);
    layout->addWidget(m_empty);
    layout->addWidget(m_list);
    layout->addStretch(1);
    connect(m_list, &RailRowList::rowActivated, this, [this](int row) {
        const QList<RailPage> pages = sorted(m_store->snapshot().pages);
        // A row that the current snapshot no longer has is ignored.
        if (row < 0 || row >= pages.size()) return;
        // A page whose address does not resolve emits nothing.
        if (const std::optional<QUrl> url = RailLinks::resolve(pages[row].url, m_base)) Q_EMIT linkRequested(*url);
    });
    connect(store, &RailStore::snapshotChanged, this, &RailPagesView::refresh);
    connect(store, &RailStore::statusChanged, this, &RailPagesView::refresh);
    // Runs last, because refresh uses the caption, the empty text and the model made above.
    refresh();
}

QList<RailPage> RailPagesView::sorted(const QList<RailPage>& pages)
{
    QList<RailPage> out = pages;
    // Stable, so pages with equal times keep the server's order and a click finds the same order
    // as the rows.
    std::stable_sort(out.begin(), out.end(), [](const RailPage& a, const RailPage& b) {
        return RailTime::sortSeconds(a.updatedAt) > RailTime::sortSeconds(b.updatedAt);
    });
    return out;
}

QList<RailRow> RailPagesView::rows(const QList<RailPage>& pages, const QDateTime& now)
{
    QList<RailRow> rows;
    for (const RailPage& page : sorted(pages)) {
        RailRow row;
        row.key = page.pageId;
        row.accessibleId = QStringLiteral("rail-page-row");
        row.symbol = QStringLiteral("doc.text");
        row.title = page.title;
        row.footRight = RailTime::shortText(page.updatedAt, now);
        if (page.waiting) {
            row.pill = QStringLiteral("Needs you");
            row.pillTint = RedesignPalette::statusNeedsYou;
        }
        rows.append(row);
    }
    return rows;
}

void RailPagesView::refresh()
{
    const QList<RailPage>& pages = m_store->snapshot().pages;
    // With three pages of which two wait, the caption reads "2 waiting on you"; at zero its text
    // is still set, but it is hidden.
    const qsizetype waiting = std::count_if(pages.begin(), pages.end(), [](const RailPage& p) { return p.waiting; });
    m_caption->setCaption(QString::number(waiting) + QStringLiteral(" waiting on you"));
    m_caption->setVisible(waiting > 0);
    m_empty->setVisible(pages.isEmpty() && m_store->showsEmpty(RailTab::pages));
    m_model->setRows(rows(pages, m_store->clock().now()));
}

void RailPagesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs each time the view is shown with pages, not just the first time, so the hook must bear
    // repeated calls. The test of m_warmup is needed because calling an empty std::function
    // throws.
    if (m_warmup && !m_store->snapshot().pages.isEmpty()) m_warmup();
}

} // namespace tolvane
