#include "TolvaneKit/components/ReadableTextView.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/RichClipboard.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontDatabase>
#include <QtGui/QKeyEvent>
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
    setFocusPolicy(Qt::ClickFocus);
}

ReadableTextView::~ReadableTextView() = default;

namespace {
/// The system's fixed font, asked for as fixed pitch: where the system font's
/// family resolves to a proportional face, the match still lands on a
/// monospaced one.
QFont readableFixedFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}
} // namespace

void ReadableTextView::build(QTextDocument& document, const ReadableText& text, const Style& style,
                             const QFont& baseFont, const QColor& ink, const QColor& link)
{
    document.clear();
    QFont base = style.monospaced ? readableFixedFont() : baseFont;
    if (style.pointSize > 0) base.setPointSizeF(style.pointSize);
    base.setWeight(style.weight);
    document.setDefaultFont(base);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);

    QTextCursor cursor(&document);
    const QString& all = text.text();
    QFont code = readableFixedFont();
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
    m_selectionStart = m_selectionEnd = 0;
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
    if (hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(m_document.get());
        selection.cursor.setPosition(m_selectionStart);
        selection.cursor.setPosition(m_selectionEnd, QTextCursor::KeepAnchor);
        selection.format.setBackground(palette().color(QPalette::Highlight));
        selection.format.setForeground(palette().color(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    m_document->documentLayout()->draw(&painter, context);
}

int ReadableTextView::positionAt(const QPointF& point) const
{
    if (m_hfwWidth != width()) heightForWidth(width());
    const int position = m_document->documentLayout()->hitTest(point, Qt::FuzzyHit);
    return position < 0 ? 0 : position;
}

QString ReadableTextView::selectedText() const
{
    if (!hasSelection()) return {};
    QTextCursor cursor(m_document.get());
    cursor.setPosition(std::min(m_selectionStart, m_selectionEnd));
    cursor.setPosition(std::max(m_selectionStart, m_selectionEnd), QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void ReadableTextView::setSelection(int start, int end)
{
    const int last = std::max(0, m_document->characterCount() - 1);
    start = std::clamp(start, 0, last);
    end = std::clamp(end, 0, last);
    if (start == m_selectionStart && end == m_selectionEnd) return;
    m_selectionStart = start;
    m_selectionEnd = end;
    update();
}

bool ReadableTextView::copySelection()
{
    const QString text = selectedText();
    if (text.isEmpty()) return false;
    RichClipboard::copy(text);
    return true;
}

void ReadableTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    QTextCursor cursor(m_document.get());
    cursor.setPosition(positionAt(event->position()));
    cursor.select(QTextCursor::WordUnderCursor);
    setSelection(cursor.anchor(), cursor.position());
}

void ReadableTextView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) && hasSelection()) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        setSelection(0, m_document->characterCount() - 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ReadableTextView::focusOutEvent(QFocusEvent* event)
{
    // A context menu keeps the selection for its "Copy selection".
    if (event->reason() != Qt::PopupFocusReason) clearSelection();
    QWidget::focusOutEvent(event);
}

QString ReadableTextView::anchorAt(const QPointF& point) const
{
    if (m_hfwWidth != width()) heightForWidth(width());
    return m_document->documentLayout()->anchorAt(point);
}

void ReadableTextView::mousePressEvent(QMouseEvent* event)
{
    m_pressedAnchor = event->button() == Qt::LeftButton ? anchorAt(event->position()) : QString();
    if (event->button() == Qt::LeftButton && m_pressedAnchor.isEmpty()) {
        const int position = positionAt(event->position());
        m_selecting = true;
        setSelection(position, position);
    }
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
    m_selecting = false;
    QWidget::mouseReleaseEvent(event);
}

void ReadableTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_selecting && (event->buttons() & Qt::LeftButton)) setSelection(m_selectionStart, positionAt(event->position()));
    setCursor(anchorAt(event->position()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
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
