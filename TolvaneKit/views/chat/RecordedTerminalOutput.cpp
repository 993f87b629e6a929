/*
 * Draws one recorded event as a tinted block with a small header above its text. setEvent turns
 * the event into a presentation and hands its title and symbol to the header and its content to
 * the text view; calling it again replaces all of them. The block paints only the background, the
 * header paints itself, and link clicks from the text view are passed on as this widget's own
 * signal.
 */
#include "TolvaneKit/views/chat/RecordedTerminalOutput.h"

#include "TolvaneKit/components/ReadableTextView.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/models/chat/ChatBubbleStyle.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

/// The header line: the provenance symbol and the title.
class RecordedTerminalOutput::Header final : public QWidget {
public:
    using QWidget::QWidget;
    // Plain fields without setters: whoever changes them must also call updateGeometry and update,
    // as setEvent does.
    QString title;
    QString symbol;
    QSize sizeHint() const override
    {
        QFont f = font();
        // Has to match the weight used in paintEvent, or the measured width would not fit the
        // drawn title.
        f.setWeight(QFont::DemiBold);
        return {QFontMetrics(f).horizontalAdvance(title) + 20, QFontMetrics(f).height() + 2};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = RedesignPalette::muted.resolve(this);
        const int h = height();
        // The symbol is a square scaled to the height: at 18 pixels it is 16 wide, and the title
        // starts at 22.
        SymbolIcon::paint(p, QRectF(0, 1, h - 2, h - 2), symbol, ink);
        QFont f = font();
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QRect(h + 4, 0, width() - h - 4, h), Qt::AlignVCenter | Qt::AlignLeft, title);
    }
};

RecordedTerminalOutput::RecordedTerminalOutput(QWidget* parent)
    : QWidget(parent)
    , m_header(new Header(this))
    , m_text(new ReadableTextView(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    QFont small = m_header->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_header->setFont(small);
    column->addWidget(m_header);
    column->addWidget(m_text);
    connect(m_text, &ReadableTextView::linkActivated, this, &RecordedTerminalOutput::linkActivated);
}

void RecordedTerminalOutput::setEvent(const SessionConversationEvent& event)
{
    setObjectName(QStringLiteral("recorded-terminal-output-") + event.eventID);
    const SessionConversationEventPresentation presentation = SessionConversationDisplay::presentation(event);
    m_header->title = presentation.title;
    m_header->symbol = SessionConversationEventProvenances::symbol(presentation.provenance);
    // The size hint depends on the title, so the layout must ask for it again; update alone would
    // only repaint at the old size.
    m_header->updateGeometry();
    m_header->update();
    ReadableTextView::Style style;
    style.monospaced = true;
    style.pointSize = 10;
    // The content passes through codeText first, so shownText returns what the view holds, not the
    // event's raw content.
    m_text->setText(ChatBubbleStyle::codeText(presentation.content, false, std::nullopt), style);
    setAccessibleName(presentation.title);
}

QString RecordedTerminalOutput::shownText() const
{
    return m_text->plainText();
}

QString RecordedTerminalOutput::headerText() const
{
    return m_header->title;
}

void RecordedTerminalOutput::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Resolved on each paint, so a changed palette shows with the next repaint. At 12% opacity the
    // surface behind still shows through.
    QColor tint = RedesignPalette::muted.resolve(this);
    tint.setAlphaF(0.12f);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace tolvane
