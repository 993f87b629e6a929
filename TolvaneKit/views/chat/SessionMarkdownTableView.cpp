#include "TolvaneKit/views/chat/SessionMarkdownTableView.h"

#include "TolvaneKit/components/ReadableTextView.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/models/chat/ChatBubbleStyle.h"
#include "TolvaneKit/views/chat/MarkdownTableLayout.h"

#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

namespace tolvane {

namespace {

/// One cell: padded text on a header tint, a line under it unless it is in the last body row.
class MarkdownTableCell final : public QWidget {
public:
    MarkdownTableCell(const QString& text, SessionMarkdownTable::Alignment alignment, bool header, bool lineBelow,
                      bool userOutline, QWidget* parent)
        : QWidget(parent)
        , m_header(header)
        , m_lineBelow(lineBelow)
        , m_text(new ReadableTextView(this))
    {
        ReadableTextView::Style style;
        style.pointSize = 11;
        style.weight = header ? QFont::DemiBold : QFont::Normal;
        m_text->setText(ChatBubbleStyle::richText(text, userOutline, false, std::nullopt), style);
        Qt::Alignment align = Qt::AlignLeft;
        if (alignment == SessionMarkdownTable::Alignment::center) align = Qt::AlignHCenter;
        if (alignment == SessionMarkdownTable::Alignment::right) align = Qt::AlignRight;
        m_alignment = align;
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    ReadableTextView* text() const { return m_text; }
    QSize sizeHint() const override
    {
        const QSize inner = m_text->sizeHint();
        return {inner.width() + 2 * kPadding + 1, inner.height() + 2 * kPadding};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return m_text->heightForWidth(std::max(1, width - 2 * kPadding)) + 2 * kPadding; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const int innerWidth = std::max(1, width() - 2 * kPadding);
        const int textWidth = std::min(innerWidth, m_text->sizeHint().width() + 1);
        const int textHeight = m_text->heightForWidth(textWidth);
        int x = kPadding;
        if (m_alignment == Qt::AlignHCenter) x = kPadding + (innerWidth - textWidth) / 2;
        if (m_alignment == Qt::AlignRight) x = kPadding + innerWidth - textWidth;
        m_text->setGeometry(x, (height() - textHeight) / 2, textWidth, textHeight);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (m_header) p.fillRect(rect(), RedesignPalette::surface2.resolve(this));
        if (m_lineBelow) p.fillRect(QRect(0, height() - 1, width(), 1), RedesignPalette::line.resolve(this));
    }

private:
    static constexpr int kPadding = 8;
    bool m_header;
    bool m_lineBelow;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    ReadableTextView* m_text;
};

/// The grid's card: the control background in a rounded rectangle with a hairline.
class MarkdownTableCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(RedesignPalette::surface.resolve(this));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

} // namespace

SessionMarkdownTableView::SessionMarkdownTableView(const SessionMarkdownTable& table, bool userOutline, QWidget* parent)
    : QScrollArea(parent)
    , m_table(table)
{
    setObjectName(QStringLiteral("markdown-table"));
    setAccessibleName(accessibleLabel(table));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);

    auto* card = new MarkdownTableCard;
    m_layout = new MarkdownTableLayout(int(table.headers.size()), maximumColumnWidth, card);
    const qsizetype columns = std::max<qsizetype>(1, table.headers.size());
    for (qsizetype c = 0; c < table.headers.size(); ++c) {
        auto* cell = new MarkdownTableCell(table.headers[c], table.alignment(c), true, true, userOutline, card);
        connect(cell->text(), &ReadableTextView::linkActivated, this, &SessionMarkdownTableView::linkActivated);
        m_layout->addWidget(cell);
    }
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const bool last = r == table.rows.size() - 1;
        const QStringList& row = table.rows[r];
        for (qsizetype c = 0; c < columns; ++c) {
            auto* cell = new MarkdownTableCell(c < row.size() ? row[c] : QString(), table.alignment(c), false, !last,
                                               userOutline, card);
            connect(cell->text(), &ReadableTextView::linkActivated, this, &SessionMarkdownTableView::linkActivated);
            m_layout->addWidget(cell);
        }
    }
    card->resize(m_layout->sizeHint());
    setWidget(card);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSizePolicy(policy);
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
    return {40, m_layout->sizeHint().height()};
}

} // namespace tolvane
