#include "TolvaneKit/components/ReadableTextView.h"

#include "TolvaneKit/components/RedesignPalette.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontDatabase>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

namespace tolvane {

ReadableTextView::ReadableTextView(QWidget* parent)
    : QWidget(parent)
    , m_document(std::make_unique<QTextDocument>())
{
    m_document->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
}

ReadableTextView::~ReadableTextView() = default;

void ReadableTextView::build(QTextDocument& document, const ReadableText& text, const Style& style,
                             const QFont& baseFont, const QColor& ink, const QColor& link)
{
    document.clear();
    QFont base = style.monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : baseFont;
    if (style.pointSize > 0) base.setPointSizeF(style.pointSize);
    base.setWeight(style.weight);
    document.setDefaultFont(base);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);

    QTextCursor cursor(&document);
    const QString& all = text.text();
    QFont code = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    code.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() * 0.95 : 10);
    for (const ReadableText::Run& run : text.runs()) {
        QTextCharFormat format;
        format.setForeground(ink);
        format.setFont(base);
        const unsigned intent = run.attributes.intent;
        if (intent & ReadableText::Code) {
            format.setFont(code);
            QColor wash = ink;
            wash.setAlphaF(0.08f);
            format.setBackground(wash);
        }
        if (intent & ReadableText::StronglyEmphasized) format.setFontWeight(QFont::DemiBold);
        if (intent & ReadableText::Emphasized) format.setFontItalic(true);
        if (intent & ReadableText::Strikethrough) format.setFontStrikeOut(true);
        if (run.attributes.link) {
            format.setAnchor(true);
            format.setAnchorHref(run.attributes.link->toString(QUrl::FullyEncoded));
            format.setForeground(link);
            format.setFontUnderline((intent & ReadableText::OutlineLink) != 0);
        }
        // Line breaks become paragraph breaks so that wrapping follows them.
        const QString piece = all.mid(run.start, run.length);
        const QStringList lines = piece.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) cursor.insertBlock();
            if (!lines[i].isEmpty()) cursor.insertText(lines[i], format);
        }
    }
}

void ReadableTextView::setText(const ReadableText& text, const Style& style)
{
    if (text == m_text && style == m_style && !m_document->isEmpty()) return;
    m_text = text;
    m_style = style;
    rebuild();
}

void ReadableTextView::rebuild()
{
    const QColor ink = m_style.color.value_or(RedesignPalette::text.resolve(this));
    const QColor link = m_style.linkColor.value_or(RedesignPalette::statusWorking.resolve(this));
    build(*m_document, m_text, m_style, font(), ink, link);
    m_idealSize.reset();
    m_hfwWidth = -1;
    setAccessibleName(m_text.text());
    updateGeometry();
    update();
}

int ReadableTextView::heightForWidth(int width) const
{
    width = std::max(1, width);
    if (width != m_hfwWidth) {
        m_document->setTextWidth(width);
        m_hfwWidth = width;
        m_hfwHeight = int(std::ceil(m_document->size().height()));
    }
    return m_hfwHeight;
}

QSize ReadableTextView::idealSize() const
{
    if (!m_idealSize) {
        m_document->setTextWidth(-1);
        const QSizeF ideal = m_document->size();
        m_hfwWidth = -1;
        m_idealSize = QSize(int(std::ceil(ideal.width())), int(std::ceil(ideal.height())));
    }
    return *m_idealSize;
}

QSize ReadableTextView::sizeHint() const
{
    const QSize ideal = idealSize();
    const int width = std::max(1, std::min(ideal.width(), 640));
    // At its own width the text does not wrap: its ideal height holds.
    return {width, width == ideal.width() ? ideal.height() : heightForWidth(width)};
}

QSize ReadableTextView::minimumSizeHint() const
{
    return {20, 0};
}

void ReadableTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_hfwWidth != width()) heightForWidth(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, m_style.color.value_or(RedesignPalette::text.resolve(this)));
    m_document->documentLayout()->draw(&painter, context);
}

QString ReadableTextView::anchorAt(const QPointF& point) const
{
    if (m_hfwWidth != width()) heightForWidth(width());
    return m_document->documentLayout()->anchorAt(point);
}

void ReadableTextView::mousePressEvent(QMouseEvent* event)
{
    m_pressedAnchor = event->button() == Qt::LeftButton ? anchorAt(event->position()) : QString();
    if (m_pressedAnchor.isEmpty()) QWidget::mousePressEvent(event);
}

void ReadableTextView::mouseReleaseEvent(QMouseEvent* event)
{
    const QString anchor = anchorAt(event->position());
    if (!m_pressedAnchor.isEmpty() && anchor == m_pressedAnchor) {
        m_pressedAnchor.clear();
        Q_EMIT linkActivated(QUrl(anchor, QUrl::StrictMode));
        return;
    }
    m_pressedAnchor.clear();
    QWidget::mouseReleaseEvent(event);
}

void ReadableTextView::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(anchorAt(event->position()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void ReadableTextView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange)
        rebuild();
}

} // namespace tolvane
