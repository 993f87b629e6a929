/*
 * Lays the pages of a loaded PDF in one scrolled column and renders them off the main thread. A
 * successful load measures the pages, layoutPages gives each a place, and painting then drives the
 * work: paintEvent calls requestVisible, which calls request, whose result comes back through
 * rendered and triggers the next paint. Page places, pictures and pending requests belong to the
 * main thread; the render thread shares just the document and the atomic page number that
 * followScroll writes. Rendering must be stopped before the document is deleted, and the document
 * must go before the buffer and bytes it reads.
 */
#include "TolvaneMac/transcript/SessionFilePdfView.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtPdf/QPdfDocument>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tolvane {

namespace {
// Blank space left, right, above the first page and below the last one; pageWidthFor, pageRect and
// layoutPages must agree on it.
constexpr int kPdfMargin = 16;
constexpr int kPdfGap = 12;
/// Pages kept on each side of the shown one.
constexpr int kPdfKeep = 3;
} // namespace

/// What the render thread reads of the view: the page shown now (a turn for
/// a page far from it is skipped).
struct SessionFilePdfView::RenderTurns {
    // Written by followScroll on the main thread and read by a render task when its turn comes,
    // hence atomic.
    std::atomic<int> shown{0};
};

/// The scrolled column: paints each page in view (its picture, or a blank
/// sheet while it renders) and asks the view for the pages it shows.
class SessionFilePdfPages final : public QWidget {
public:
    // Runs inside the view's initialiser list, when the page lists do not exist yet, so it may
    // keep the pointer and use the view's QWidget base but must not ask for pages.
    explicit SessionFilePdfPages(SessionFilePdfView* view) : QWidget(nullptr), m_view(view)
    {
        setObjectName(QStringLiteral("session-file-preview-pdf-pages"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        // A click on a page gives the keys (Page Up, Page Down) to the view.
        setFocusPolicy(Qt::ClickFocus);
        setFocusProxy(view);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // With WA_OpaquePaintEvent Qt does not erase the background, so the whole exposed area has
        // to be filled here first.
        painter.fillRect(event->rect(), palette().color(QPalette::Mid));
        const int count = m_view->pageCount();
        for (int page = 0; page < count; ++page) {
            const QRect place = m_view->pageRect(page);
            if (place.bottom() < event->rect().top()) continue;
            // Pages are stored from top to bottom, so once one starts below the exposed area the
            // rest do too.
            if (place.top() > event->rect().bottom()) break;
            painter.fillRect(place, Qt::white);
            const auto found = m_view->m_images.constFind(page);
            if (found != m_view->m_images.constEnd() && !found->image.isNull()) {
                // A picture of another size than the one wanted now is being stretched, so it is
                // smoothed; one of the exact size is drawn without that cost.
                painter.setRenderHint(QPainter::SmoothPixmapTransform, found->size != m_view->renderSize(page));
                painter.drawImage(place, found->image);
            }
        }
        // Painting is what asks for pages while scrolling; request ignores sizes already pending
        // or held, so repeated paints queue nothing twice.
        m_view->requestVisible();
    }

private:
    SessionFilePdfView* m_view;
};

SessionFilePdfView::SessionFilePdfView(QWidget* parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_pages(new SessionFilePdfPages(this))
    , m_pageLabel(new QLabel(this))
    , m_previous(new QToolButton(this))
    , m_next(new QToolButton(this))
{
    setObjectName(QStringLiteral("session-file-preview-pdf"));
    setAccessibleName(QStringLiteral("PDF pages"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_scroll->setObjectName(QStringLiteral("session-file-preview-pdf-scroll"));
    m_scroll->setAccessibleName(QStringLiteral("PDF pages"));
    // The scroll area takes ownership of the column, which was created without a parent.
    m_scroll->setWidget(m_pages);
    // layoutPages sets the column's size itself; a resizable widget would be stretched to the
    // viewport instead.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Shown even for a short document, so that viewportWidth can subtract the bar's width without
    // knowing whether the pages overflow.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Keeps the keys with this view, whose keyPressEvent moves by whole pages where the scroll
    // area would move by its own steps.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    column->addWidget(m_scroll, 1);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 0, 8, 0);
    m_previous->setObjectName(QStringLiteral("session-file-preview-previous-page"));
    m_previous->setAccessibleName(QStringLiteral("Previous page"));
    m_previous->setToolTip(QStringLiteral("Previous page"));
    m_previous->setArrowType(Qt::UpArrow);
    m_next->setObjectName(QStringLiteral("session-file-preview-next-page"));
    m_next->setAccessibleName(QStringLiteral("Next page"));
    m_next->setToolTip(QStringLiteral("Next page"));
    m_next->setArrowType(Qt::DownArrow);
    m_pageLabel->setObjectName(QStringLiteral("session-file-preview-page"));
    m_pageLabel->setAccessibleName(QStringLiteral("Page"));
    bar->addStretch(1);
    bar->addWidget(m_previous);
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_next);
    bar->addStretch(1);
    column->addLayout(bar);
    // Neither button checks the range, since showPage clamps the page.
    connect(m_previous, &QToolButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(currentPage() + 1); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &SessionFilePdfView::followScroll);
}

SessionFilePdfView::~SessionFilePdfView()
{
    // The render thread reads the document, which reads the buffer: in that order they go.
    stopRendering();
    // Deleted by hand because a child object would otherwise go in the base class destructor,
    // after the m_buffer and m_bytes members are already gone.
    delete m_document;
    m_document = nullptr;
}

// Drops the queued renders, waits for the running one, then releases the pool. It blocks the
// calling thread for at most the render in progress, and afterwards no task can touch m_document.
// Without a pool it does nothing, so calling it twice is harmless.
void SessionFilePdfView::stopRendering()
{
    if (!m_pool) return;
    m_pool->clear();
    m_pool->waitForDone();
    m_pool.reset();
    m_turns.reset();
}

int SessionFilePdfView::pageWidthFor(int viewportWidth)
{
    // A viewport of 720 gives 720 - 32 = 688; one of 100 would give 68 and is raised to 120.
    return std::max(120, viewportWidth - 2 * kPdfMargin);
}

bool SessionFilePdfView::load(QByteArray bytes)
{
    stopRendering();
    // A render that finished earlier may still have its answer waiting in the event loop; the new
    // number makes request's handler drop it instead of showing it as a page of this document.
    ++m_generation;
    delete m_document;
    m_document = nullptr;
    m_images.clear();
    m_requested.clear();
    m_pointSizes.clear();
    m_bytes = std::move(bytes);
    // The buffer reads the member itself, not a copy, so m_bytes must stay unchanged for as long
    // as the document lives.
    m_buffer = std::make_unique<QBuffer>(&m_bytes);
    m_buffer->open(QIODevice::ReadOnly);
    m_document = new QPdfDocument(this);
    // All bytes are at hand: the document is ready (or failed) when load returns.
    m_document->load(m_buffer.get());
    // A document that opens but has no pages counts as a failure too. Clearing the places brings
    // pageCount to 0, so nothing is painted or requested.
    if (m_document->status() != QPdfDocument::Status::Ready || m_document->pageCount() <= 0) {
        delete m_document;
        m_document = nullptr;
        m_tops.clear();
        m_heights.clear();
        return false;
    }
    for (int page = 0; page < m_document->pageCount(); ++page) {
        const QSizeF size = m_document->pagePointSize(page);
        // A page without a usable size gets this one, so that layoutPages never divides by a zero
        // width.
        m_pointSizes.append(size.isValid() && !size.isEmpty() ? size : QSizeF(612, 792));
    }
    m_pool = std::make_unique<QThreadPool>();
    // With one thread the renders run one after another, and a queued page can still be skipped
    // when its turn comes.
    m_pool->setMaxThreadCount(1);
    m_turns = std::make_shared<RenderTurns>();
    // No real page equals -1, so the next followScroll emits currentPageChanged even if the
    // previous document was also on page 0.
    m_current = -1;
    layoutPages();
    // The first page at once, before the view is even painted.
    request(0);
    followScroll();
    return true;
}

// The size in device pixels that a page needs now; it doubles as the key for whether a picture is
// current. A page laid out at 688 by 890 on a screen of ratio 2 needs 1376 by 1780. An unknown
// page gives an invalid size.
QSize SessionFilePdfView::renderSize(int page) const
{
    if (page < 0 || page >= m_heights.size()) return {};
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatioF());
    return QSize(int(std::lround(m_pageWidth * ratio)), int(std::lround(m_heights.at(page) * ratio)));
}

bool SessionFilePdfView::isPageSharp(int page) const
{
    const auto found = m_images.constFind(page);
    return found != m_images.constEnd() && !found->image.isNull() && found->size == renderSize(page);
}

QRect SessionFilePdfView::pageRect(int page) const
{
    if (page < 0 || page >= m_tops.size()) return {};
    return QRect(kPdfMargin, m_tops.at(page), m_pageWidth, m_heights.at(page));
}

// Turns the page shapes into places for the present width. At a page width of 688, a 612 by 792
// page is 688 * 792 / 612 = 890 high; two of them start at 16 and 16 + 890 + 12 = 918, and the
// column is 1824 high. Pictures are kept, so they stand in, stretched, until new ones arrive.
void SessionFilePdfView::layoutPages()
{
    m_pageWidth = pageWidthFor(viewportWidth());
    m_tops.clear();
    m_heights.clear();
    int y = kPdfMargin;
    for (const QSizeF& points : std::as_const(m_pointSizes)) {
        const int height = std::max(1, int(std::lround(m_pageWidth * points.height() / points.width())));
        m_tops.append(y);
        m_heights.append(height);
        y += height + kPdfGap;
    }
    // The loop adds a gap after the last page as well, which is taken off again before the bottom
    // margin.
    m_pages->resize(m_pageWidth + 2 * kPdfMargin, m_tops.isEmpty() ? 0 : y - kPdfGap + kPdfMargin);
    m_pageLabel->setVisible(!m_tops.isEmpty());
    m_previous->setVisible(m_tops.size() > 1);
    m_next->setVisible(m_tops.size() > 1);
    m_pages->update();
}

// Queues one render unless the same size is already pending or held. A different size is queued
// even while the old one is pending, and its entry in m_requested replaces the old one.
void SessionFilePdfView::request(int page)
{
    if (!m_pool || page < 0 || page >= pageCount()) return;
    const QSize size = renderSize(page);
    const auto asked = m_requested.constFind(page);
    if (asked != m_requested.constEnd() && *asked == size) return;
    const auto have = m_images.constFind(page);
    if (have != m_images.constEnd() && have->size == size) return;
    m_requested.insert(page, size);
    QPdfDocument* document = m_document;
    // The task holds its own share, so the page number outlives the reset of m_turns.
    const std::shared_ptr<RenderTurns> turns = m_turns;
    // The pool is waited for before the document goes (stopRendering).
    auto* watcher = new QFutureWatcher<QImage>(this);
    QPointer<SessionFilePdfView> self(this);
    const int generation = m_generation;
    // Connected before setFuture, so that a render that ends at once is not missed. With this view
    // as context the handler runs on its thread, where the hashes may be changed.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [self, watcher, page, size, generation] {
        // A cancelled future may hold no result to read, so it is passed on as a null picture.
        const QImage image = watcher->isCanceled() ? QImage() : watcher->result();
        watcher->deleteLater();
        // A page of a document loaded before this one is dropped.
        if (self && self->m_generation == generation) self->rendered(page, size, image);
    });
    watcher->setFuture(QtConcurrent::run(m_pool.get(), [document, turns, page, size] {
        // Checked when the task starts, not when it is queued: after a fast scroll to page 20, a
        // waiting page 5 is 15 away and is given up. The null picture clears its request, so a
        // later paint can ask again.
        if (std::abs(page - turns->shown.load()) > kPdfKeep) return QImage();
        return document->render(page, size);
    }));
}

void SessionFilePdfView::requestVisible()
{
    const int top = m_scroll->verticalScrollBar()->value();
    const int bottom = top + m_scroll->viewport()->height();
    for (int page = 0; page < pageCount(); ++page) {
        // The scroll bar's value is a y position in the column, so it compares directly with the
        // tops.
        if (m_tops.at(page) + m_heights.at(page) < top) continue;
        if (m_tops.at(page) > bottom) break;
        request(page);
    }
}

void SessionFilePdfView::rendered(int page, QSize size, const QImage& image)
{
    // If the width changed meanwhile, the entry holds the newer size; it must stay, or the page
    // would be queued a second time.
    if (m_requested.value(page) == size) m_requested.remove(page);
    if (page < 0 || page >= pageCount() || image.isNull()) return;
    // An answer for an older width still beats a blank sheet, until the right one comes.
    const auto have = m_images.constFind(page);
    // A late answer for an old size must not replace a picture that already fits.
    if (have != m_images.constEnd() && have->size == renderSize(page) && size != renderSize(page)) return;
    QImage shown = image;
    shown.setDevicePixelRatio(1.0);
    m_images.insert(page, Rendered{shown, size});
    // Runs after the insert, so even the picture that just arrived is dropped if the reader has
    // moved far away.
    keepNear(currentPage());
    m_pages->update(pageRect(page));
    Q_EMIT pageRendered(page);
}

// Keeps at most seven pictures, the given page and three on each side, which bounds memory in long
// documents.
void SessionFilePdfView::keepNear(int page)
{
    for (auto it = m_images.begin(); it != m_images.end();) {
        if (std::abs(it.key() - page) > kPdfKeep) it = m_images.erase(it);
        else ++it;
    }
}

int SessionFilePdfView::currentPage() const
{
    if (m_tops.isEmpty()) return 0;
    const int probe = m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3;
    // Finds the first page that starts below the probe; the one before it is current, and a gap
    // counts with the page above it. With tops 16 and 918 and a viewport 600 high, a scroll value
    // of 700 probes 900 and gives page 0, while 720 probes 920 and gives page 1.
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end(), probe);
    return std::max(0, int(after - m_tops.begin()) - 1);
}

void SessionFilePdfView::showPage(int page)
{
    if (m_tops.isEmpty()) return;
    page = std::clamp(page, 0, pageCount() - 1);
    m_scroll->verticalScrollBar()->setValue(m_tops.at(page) - kPdfMargin);
    request(page);
    // The scroll bar signals changes of value alone, so label, buttons and shown page are brought
    // up to date here for a call that does not move it.
    followScroll();
}

void SessionFilePdfView::followScroll()
{
    const int page = currentPage();
    if (m_turns) m_turns->shown.store(page);
    m_pageLabel->setText(m_tops.isEmpty() ? QString()
                                          : QStringLiteral("Page %1 of %2").arg(page + 1).arg(pageCount()));
    m_previous->setEnabled(page > 0);
    m_next->setEnabled(page + 1 < pageCount());
    // Label and buttons are refreshed at each scroll step, the signal goes out just when the page
    // changes.
    if (page == m_current) return;
    m_current = page;
    Q_EMIT currentPageChanged(page);
}

void SessionFilePdfView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: showPage(currentPage() + 1); return;
    case Qt::Key_PageUp: showPage(currentPage() - 1); return;
    case Qt::Key_Home: showPage(0); return;
    case Qt::Key_End: showPage(pageCount() - 1); return;
    // The base class ignores the key, which lets it travel on to the parent, such as a dialog that
    // closes on Escape.
    default: QWidget::keyPressEvent(event);
    }
}

int SessionFilePdfView::viewportWidth() const
{
    // From this view's own width, which its parent's layout sets even while
    // it is hidden (the scroll area's viewport learns its size only when shown).
    return width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll) - 2 * m_scroll->frameWidth();
}

void SessionFilePdfView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A change of height alone leaves the layout and the scroll position as they are.
    if (m_pointSizes.isEmpty() || pageWidthFor(viewportWidth()) == m_pageWidth) return;
    // Read before layoutPages, because the new tops would give another page for the same scroll
    // value.
    const int page = currentPage();
    layoutPages();
    showPage(page);
}

} // namespace tolvane
