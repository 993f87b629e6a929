#pragma once
// The pages of a PDF held in memory, one under the other at the view's
// width: the first page is asked for as soon as the document loads, every
// other one when it scrolls into view. Pages render on Qt's render thread
// (`QPdfPageRenderer`, multi-threaded); until a page arrives its place is a
// blank sheet of the page's shape. Page Up / Page Down (and the arrows of
// the page bar) move a whole page; "Page N of M" follows the scrolling.
// Only the pages near the shown one keep their pictures.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>

class QBuffer;
class QLabel;
class QPdfDocument;
class QScrollArea;
class QThreadPool;
class QToolButton;

namespace tolvane {

class SessionFilePdfPages;

class SessionFilePdfView final : public QWidget {
    Q_OBJECT
public:
    explicit SessionFilePdfView(QWidget* parent = nullptr);
    ~SessionFilePdfView() override;

    /// Loads the document from `bytes` and asks for its first page; false
    /// (and nothing shown) when they are not a PDF this build can open.
    bool load(QByteArray bytes);

    int pageCount() const { return int(m_tops.size()); }
    /// The page at the top third of the view (0-based).
    int currentPage() const;
    /// Scrolls page `page` (0-based, clamped) to the top of the view.
    void showPage(int page);
    /// The picture page `page` shows now; null until it has been rendered.
    QImage pageImage(int page) const { return m_images.value(page).image; }
    /// Whether the page's picture is its final one: rendered for the view's
    /// present width at the screen's pixel ratio (an older, scaled picture
    /// stands in until then).
    bool isPageSharp(int page) const;
    /// Where the page is drawn, in the scrolled content's coordinates.
    QRect pageRect(int page) const;
    QScrollArea* scrollArea() const { return m_scroll; }

    /// Pixels drawn per page width, given the viewport width (at least 120).
    static int pageWidthFor(int viewportWidth);

Q_SIGNALS:
    void pageRendered(int page);
    void currentPageChanged(int page);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class SessionFilePdfPages;
    struct Rendered {
        QImage image;
        QSize size;
    };

    void layoutPages();
    void request(int page);
    void requestVisible();
    void keepNear(int page);
    void rendered(int page, QSize size, const QImage& image);
    void followScroll();
    QSize renderSize(int page) const;
    int viewportWidth() const;

    std::unique_ptr<QBuffer> m_buffer;
    QByteArray m_bytes;
    struct RenderTurns;
    void stopRendering();

    QPdfDocument* m_document = nullptr;
    std::unique_ptr<QThreadPool> m_pool;
    std::shared_ptr<RenderTurns> m_turns;
    QScrollArea* m_scroll;
    SessionFilePdfPages* m_pages;
    QLabel* m_pageLabel;
    QToolButton* m_previous;
    QToolButton* m_next;
    QList<QSizeF> m_pointSizes;
    QList<int> m_tops;
    QList<int> m_heights;
    int m_pageWidth = 0;
    QHash<int, Rendered> m_images;
    /// The size each page was last asked for (a new size asks again).
    QHash<int, QSize> m_requested;
    int m_current = -1;
    int m_generation = 0;
};

} // namespace tolvane
