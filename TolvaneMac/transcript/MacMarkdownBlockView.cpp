/*
 * Builds the widget of one markdown block and draws its decoration. The constructor does all the
 * building: the block's kind decides which child widgets go into the column, and a quote with
 * children nests further widgets of this same type. Link clicks from text, code, tables and nested
 * blocks are passed up through `linkActivated`, so the owner connects only to the outermost block.
 * `paintEvent` uses the kept block to draw the quote's bar, the rule's line or the code panel
 * beneath the children.
 */
#include "TolvaneMac/transcript/MacMarkdownBlockView.h"

#include "TolvaneKit/components/ReadableTextView.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/RichClipboard.h"
#include "TolvaneKit/models/chat/ChatBubbleStyle.h"
#include "TolvaneKit/views/chat/SessionMarkdownTableView.h"
#include "TolvaneMac/transcript/MacRowCaption.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// The code of a code panel at its natural width: lines never wrap.
class MacMarkdownCodeText final : public QWidget {
public:
    MacMarkdownCodeText(const ReadableText& text, QWidget* parent)
        : QWidget(parent)
        , m_view(new ReadableTextView(this))
    {
        ReadableTextView::Style style;
        style.monospaced = true;
        m_view->setText(text, style);
        m_view->setObjectName(QStringLiteral("markdown-code-text"));
    }
    ReadableTextView* view() const { return m_view; }
    QSize sizeHint() const override
    {
        // Slightly wider than the text asks for, so the longest line has a little room to spare.
        const QSize ideal = m_view->idealSize();
        return {ideal.width() + 2, ideal.height()};
    }

protected:
    // There is no layout here, so the text view has to be given the full area by hand at each
    // resize.
    void resizeEvent(QResizeEvent*) override { m_view->setGeometry(rect()); }

private:
    ReadableTextView* m_view;
};

} // namespace

MacMarkdownBlockView::MacMarkdownBlockView(const SessionMarkdownBlock& block, bool allowFilePaths,
                                           const std::optional<QString>& fileMachine, bool inQuote, bool userOutline,
                                           QWidget* parent)
    : QWidget(parent)
    , m_block(block)
    , m_userOutline(userOutline)
{
    using Kind = SessionMarkdownBlock::Kind;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Captures by reference, which is fine only because it is called inside this constructor. The
    // quote colour is applied last and so wins over a colour in the style passed in.
    auto rich = [&](ReadableTextView::Style style = {}) {
        auto* view = new ReadableTextView(this);
        if (inQuote) style.color = RedesignPalette::text2.resolve(this);
        view->setText(ChatBubbleStyle::richText(block.content, userOutline, allowFilePaths, fileMachine), style);
        connect(view, &ReadableTextView::linkActivated, this, &MacMarkdownBlockView::linkActivated);
        return view;
    };
    switch (block.kind) {
    case Kind::heading: {
        ReadableTextView::Style style;
        style.weight = QFont::Bold;
        // Levels 1 and 2 share the large size and deeper ones the small: a 13 point font gives
        // 18.85 or 14.56.
        style.pointSize = block.level() <= 2 ? font().pointSizeF() * 1.45 : font().pointSizeF() * 1.12;
        column->setContentsMargins(0, 3, 0, 0);
        column->addWidget(rich(style));
        break;
    }
    case Kind::paragraph: column->addWidget(rich()); break;
    case Kind::bullet:
    case Kind::numbered: {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* marker = new MacRowCaption(block.kind == Kind::bullet ? QStringLiteral("•")
                                                                    : QStringLiteral("%1.").arg(block.number()),
                                         this);
        QFont markerFont = marker->font();
        markerFont.setWeight(block.kind == Kind::bullet ? QFont::Bold : QFont::DemiBold);
        marker->setFont(markerFont);
        // Top alignment keeps the marker beside the first line of a wrapped item, and the stretch
        // of 1 below gives the text all the remaining width.
        row->addWidget(marker, 0, Qt::AlignTop);
        row->addWidget(rich(), 1);
        column->addLayout(row);
        break;
    }
    case Kind::quote: {
        setObjectName(QStringLiteral("markdown-quote"));
        // The left margin holds the bar that `paintEvent` draws, 3 wide, and leaves 8 between it
        // and the text.
        column->setContentsMargins(11, 0, 0, 0);
        column->setSpacing(10);
        // A quote's own content is used only when it has no child blocks; otherwise just the
        // children are shown.
        if (block.children.isEmpty()) {
            column->addWidget(rich());
        } else {
            for (const SessionMarkdownBlock& child : block.children) {
                // `inQuote` is true from here down, so blocks nested at any depth get the quote's
                // text colour. Each level passes a link click on to the next one out.
                auto* view = new MacMarkdownBlockView(child, allowFilePaths, fileMachine, true, userOutline, this);
                connect(view, &MacMarkdownBlockView::linkActivated, this, &MacMarkdownBlockView::linkActivated);
                column->addWidget(view);
            }
        }
        // Set on the quote itself, as Qt hands a widget's font on to its children, so nested
        // blocks needn't know about the italics.
        QFont italic = font();
        italic.setItalic(true);
        setFont(italic);
        break;
    }
    case Kind::rule: setFixedHeight(9); break;
    case Kind::code: {
        setObjectName(QStringLiteral("markdown-code"));
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(5);
        auto* code = new MacMarkdownCodeText(ChatBubbleStyle::codeText(block.content, allowFilePaths, fileMachine), this);
        connect(code->view(), &ReadableTextView::linkActivated, this, &MacMarkdownBlockView::linkActivated);
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setWidget(code);
        // The code must keep its natural width for long lines to scroll sideways instead of being
        // squeezed. The scroll area then doesn't size it, hence the explicit `resize` below.
        scroll->setWidgetResizable(false);
        // A filled viewport would cover the rounded panel that `paintEvent` draws.
        scroll->viewport()->setAutoFillBackground(false);
        code->resize(code->sizeHint());
        // There is no vertical scroll bar, so the area must be as high as the whole code. The 14
        // extra leave room at the bottom, where the horizontal bar appears when it is needed.
        scroll->setFixedHeight(code->sizeHint().height() + 14);
        column->addWidget(scroll);
        auto* copy = new QPushButton(QStringLiteral("Copy code"), this);
        copy->setObjectName(QStringLiteral("markdown-copy-code"));
        copy->setFlat(true);
        copy->setAccessibleDescription(QStringLiteral("Copies this code block to the clipboard"));
        QFont small = copy->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        copy->setFont(small);
        // Copies the block's content, held by value in the closure, and not the styled text made
        // from it.
        connect(copy, &QPushButton::clicked, this, [content = block.content] { RichClipboard::copy(content); });
        column->addWidget(copy, 0, Qt::AlignLeft);
        break;
    }
    case Kind::table: {
        // A table block must carry its table, which is dereferenced unchecked.
        auto* table = new SessionMarkdownTableView(*block.table, userOutline, this);
        connect(table, &SessionMarkdownTableView::linkActivated, this, &MacMarkdownBlockView::linkActivated);
        column->addWidget(table);
        break;
    }
    }
}

void MacMarkdownBlockView::paintEvent(QPaintEvent*)
{
    using Kind = SessionMarkdownBlock::Kind;
    // Only quotes, rules and code panels draw anything of their own.
    if (m_block.kind != Kind::quote && m_block.kind != Kind::rule && m_block.kind != Kind::code) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    switch (m_block.kind) {
    case Kind::quote: {
        // Colours are resolved at each paint, so a repaint after a change of appearance picks up
        // the new ones.
        QColor bar = RedesignPalette::accent.resolve(this);
        bar.setAlphaF(0.65f);
        p.fillRect(QRect(0, 0, 3, height()), bar);
        break;
    }
    // With the fixed height of 9 the line lies at y = 4, with 4 points free above and below it.
    case Kind::rule: p.fillRect(QRect(0, height() / 2, width(), 1), RedesignPalette::line2.resolve(this)); break;
    case Kind::code:
        p.setPen(Qt::NoPen);
        p.setBrush(RedesignPalette::surface2.resolve(this));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        break;
    default: break;
    }
}

} // namespace tolvane
