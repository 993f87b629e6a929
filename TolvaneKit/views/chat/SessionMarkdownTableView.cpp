/*
 * Turns a parsed markdown table into a grid of text cells on a painted card, inside a scroll area
 * with no visible bars. The constructor does the whole build: it makes the card, gives it the
 * layout, adds the header and body cells row by row, then fixes the sizes. The card paints tint
 * and lines from the same layout metrics that place the cells, so the two agree without any shared
 * copy of the row heights. Links activated in a cell are passed on through the view's own signal.
 */
#include "TolvaneKit/views/chat/SessionMarkdownTableView.h"

#include "TolvaneKit/components/ReadableTextView.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/models/chat/ChatBubbleStyle.h"
#include "TolvaneKit/views/chat/MarkdownTableLayout.h"

#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

namespace tolvane {

namespace {

constexpr int kCellPadding = 8;

/// The grid's card: the control background in a rounded rectangle, the
/// header row's tint and a 1-point line under every row but the last body
/// row, drawn from the layout's metrics behind the cells' text.
class MarkdownTableCard final : public QWidget {
public:
    explicit MarkdownTableCard(bool hasHeader)
        : m_hasHeader(hasHeader)
    {
    }
    // The layout needs the card as its parent, so the card is built first and learns of the grid
    // here. Until then `paintEvent` stops after the background.
    void setGrid(const MarkdownTableLayout* grid) { m_grid = grid; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(RedesignPalette::surface.resolve(this));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        if (!m_grid) return;
        // The tint and the lines are whole-pixel rectangles, so smoothing is turned off again to
        // keep their edges sharp.
        p.setRenderHint(QPainter::Antialiasing, false);
        const MarkdownTableLayout::Metrics& metrics = m_grid->metrics();
        int width = 0;
        for (int w : metrics.columnWidths) width += w;
        const QPoint origin = m_grid->geometry().topLeft();
        const QColor tint = RedesignPalette::surface2.resolve(this);
        const QColor line = RedesignPalette::line.resolve(this);
        const size_t rows = metrics.rowHeights.size();
        int y = origin.y();
        for (size_t row = 0; row < rows; ++row) {
            const int height = metrics.rowHeights[row];
            const bool header = m_hasHeader && row == 0;
            if (header) p.fillRect(QRect(origin.x(), y, width, height), tint);
            // The header keeps its line even when it is the last row. With row heights 30, 40 and
            // 40 from y 0, lines fall at y 29 and 69, and the last row has none.
            if (header || row + 1 < rows) p.fillRect(QRect(origin.x(), y + height - 1, width, 1), line);
            y += height;
        }
    }

private:
    bool m_hasHeader;
    const MarkdownTableLayout* m_grid = nullptr;
};

/// One cell: its text padded, centred vertically and placed by the column's alignment.
ReadableTextView* makeCell(const QString& text, SessionMarkdownTable::Alignment alignment, bool header,
                           bool userOutline, QWidget* card)
{
    auto* cell = new ReadableTextView(card);
    cell->setContentsMargins(kCellPadding, kCellPadding, kCellPadding, kCellPadding);
    Qt::Alignment align = Qt::AlignLeft;
    if (alignment == SessionMarkdownTable::Alignment::center) align = Qt::AlignHCenter;
    if (alignment == SessionMarkdownTable::Alignment::right) align = Qt::AlignRight;
    // Left is what remains when the column asks for neither centre nor right.
    cell->setAlignment(align | Qt::AlignVCenter);
    ReadableTextView::Style style;
    style.pointSize = 11;
    style.weight = header ? QFont::DemiBold : QFont::Normal;
    cell->setText(ChatBubbleStyle::richText(text, userOutline, false, std::nullopt), style);
    return cell;
}

} // namespace

SessionMarkdownTableView::SessionMarkdownTableView(const SessionMarkdownTable& table, bool userOutline, QWidget* parent)
    : QScrollArea(parent)
    , m_table(table)
{
    setObjectName(QStringLiteral("markdown-table"));
    setAccessibleName(accessibleLabel(table));
    setFrameShape(QFrame::NoFrame);
    // Turning the bars off hides them but leaves the scroll range, so a table wider than the view
    // can still be moved sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);

    auto* card = new MarkdownTableCard(!table.headers.isEmpty());
    m_layout = new MarkdownTableLayout(int(table.headers.size()), maximumColumnWidth, card);
    card->setGrid(m_layout);
    const qsizetype columns = std::max<qsizetype>(1, table.headers.size());
    // Cells reach the layout without a row or column number, so the order of the calls is what
    // places them. Adding one cell too few or too many would shift those after it.
    auto add = [&](const QString& text, qsizetype column, bool header) {
        ReadableTextView* cell = makeCell(text, table.alignment(column), header, userOutline, card);
        connect(cell, &ReadableTextView::linkActivated, this, &SessionMarkdownTableView::linkActivated);
        m_layout->addWidget(cell);
    };
    for (qsizetype c = 0; c < table.headers.size(); ++c) add(table.headers[c], c, true);
    // Body rows are fitted to the column count. With three headers, a row of two cells gets an
    // empty third one, and a row of five loses its last two. A table without headers keeps one
    // column.
    for (const QStringList& row : table.rows)
        for (qsizetype c = 0; c < columns; ++c) add(c < row.size() ? row[c] : QString(), c, false);
    // The scroll area does not resize its widget here, so the card must be given its full size,
    // which needs the cells to be in the layout already.
    card->resize(m_layout->sizeHint());
    setWidget(card);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSizePolicy(policy);
    // The height is that of the complete grid, which leaves nothing to scroll vertically.
    setFixedHeight(m_layout->sizeHint().height());
}

QString SessionMarkdownTableView::accessibleLabel(const SessionMarkdownTable& table)
{
    return QStringLiteral("Table with %1 columns and %2 rows").arg(table.headers.size()).arg(table.rows.size());
}

QSize SessionMarkdownTableView::sizeHint() const
{
    return m_layout->sizeHint();
}

QSize SessionMarkdownTableView::minimumSizeHint() const
{
    // The small width lets a parent make the view narrower than its table, which then scrolls; the
    // height does not give way.
    return {40, m_layout->sizeHint().height()};
}

} // namespace tolvane
