/*
 * Turns a styled text into a QTextDocument, then measures, draws and hit-tests that one document.
 * setText stores text and style and calls rebuild, which resolves colours, fills the document and
 * drops the cached measurements. Measuring and drawing share the document, and its current text
 * width is tracked in m_layoutWidth, so a size query can leave it laid out at another width than
 * the drawn one. Painting and hit-testing therefore compute textRect first and call layOutFor
 * after it. Mouse and key handlers work on document positions held as a selection start and end.
 */
#include "TolvaneKit/components/ReadableTextView.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/RichClipboard.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QAccessible>
#include <QtGui/QFontDatabase>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAccessibleWidget>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

/// A text view's accessible name is its text (unless one was set): read when
/// asked, so that a view made while no assistive client listens creates no
/// accessibility interface.
class ReadableTextAccessible final : public QAccessibleWidget {
public:
    explicit ReadableTextAccessible(ReadableTextView* view)
        : QAccessibleWidget(view)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        // The cast holds because readableTextFactory creates this interface only after a
        // qobject_cast to the view succeeded.
        auto* view = static_cast<ReadableTextView*>(widget());
        if (kind == QAccessible::Name && view->accessibleName().isEmpty()) return view->plainText();
        return QAccessibleWidget::text(kind);
    }
};

// Qt offers each object by class name; a null result for other classes lets it go on to other
// factories. The string must match the class name with its namespace, or views lose their text as
// name.
QAccessibleInterface* readableTextFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("tolvane::ReadableTextView") || !object) return nullptr;
    auto* view = qobject_cast<ReadableTextView*>(object);
    return view ? new ReadableTextAccessible(view) : nullptr;
}

} // namespace

ReadableTextView::ReadableTextView(QWidget* parent)
    : QWidget(parent)
    , m_document(std::make_unique<QTextDocument>())
{
    // The static's initializer runs once per process, so the first view installs the factory and
    // later ones skip it.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(readableTextFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Built once per text and never edited: no undo history to record.
    m_document->setUndoRedoEnabled(false);
    m_document->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Tracking delivers move events with no button held, which mouseMoveEvent needs to change the
    // cursor over links. Click focus lets the copy keys arrive after a press without making the
    // view a Tab stop.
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

// Needs no view: everything it uses is passed in. Font and wrap mode go on the document, because
// plain runs are inserted with an empty format and inherit them.
void ReadableTextView::build(QTextDocument& document, const ReadableText& text, const Style& style,
                             const QFont& baseFont, const QColor& ink, const QColor& link)
{
    if (!document.isEmpty()) document.clear();
    QFont base = style.monospaced ? readableFixedFont() : baseFont;
    if (style.pointSize > 0) base.setPointSizeF(style.pointSize);
    base.setWeight(style.weight);
    document.setDefaultFont(base);
    QTextOption option = document.defaultTextOption();
    // Breaks inside a word when it is wider than the line, so a long URL or hash cannot run past
    // the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);

    QTextCursor cursor(&document);
    const QString& all = text.text();
    // A run's format holds only what differs from the document's default
    // font and from the ink the view paints with; plain runs carry none.
    std::optional<QFont> code;
    for (const ReadableText::Run& run : text.runs()) {
        QTextCharFormat format;
        const unsigned intent = run.attributes.intent;
        if (intent & ReadableText::Code) {
            if (!code) {
                code = readableFixedFont();
                // Code is drawn at 95 percent: a base of 12 points gives 11.4. A font sized in
                // pixels reports a point size of -1, and 10 is used.
                code->setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() * 0.95 : 10);
            }
            format.setFont(*code);
            // The wash is the ink at 8 percent opacity, so it suits light and dark text alike.
            QColor wash = ink;
            wash.setAlphaF(0.08f);
            format.setBackground(wash);
        }
        // These come after the code branch because setFont there writes all font properties and
        // would undo a weight or italic set earlier. In this order bold code stays bold.
        if (intent & ReadableText::StronglyEmphasized) format.setFontWeight(QFont::DemiBold);
        if (intent & ReadableText::Emphasized) format.setFontItalic(true);
        if (intent & ReadableText::Strikethrough) format.setFontStrikeOut(true);
        if (run.attributes.link) {
            // The anchor's href is what anchorAt later returns for a click; the fully encoded form
            // can be parsed back strictly in mouseReleaseEvent.
            format.setAnchor(true);
            format.setAnchorHref(run.attributes.link->toString(QUrl::FullyEncoded));
            format.setForeground(link);
            format.setFontUnderline((intent & ReadableText::OutlineLink) != 0);
        }
        // Line breaks become paragraph breaks so that wrapping follows them.
        const QString piece = all.mid(run.start, run.length);
        // "a\n\nb" splits into "a", "" and "b": two new blocks, the middle one empty. A run that
        // ends in a line break leaves an empty last piece, so the next run starts in a new block.
        const QStringList lines = piece.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) cursor.insertBlock();
            if (!lines[i].isEmpty()) cursor.insertText(lines[i], format);
        }
    }
    // Shaped glyphs are kept after layout: drawing does not shape the text again.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (QTextLayout* layout = block.layout()) layout->setCacheEnabled(true);
}

// Does nothing for an equal text and style once the document has content. An empty document is
// always built, which covers the first call.
void ReadableTextView::setText(const ReadableText& text, const Style& style)
{
    if (text == m_text && style == m_style && !m_document->isEmpty()) return;
    // Compared before m_text is overwritten. A change of style alone does not change the
    // accessible name and sends no event.
    const bool renamed = text.text() != m_text.text();
    m_text = text;
    m_style = style;
    // Old positions would point into different text. A rebuild for a font or palette change keeps
    // the selection, since the characters stay the same.
    m_selectionStart = m_selectionEnd = 0;
    rebuild();
    if (renamed && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// Colours and the widget font are baked into the document here, so each change of them has to come
// through this method.
void ReadableTextView::rebuild()
{
    m_ink = m_style.color ? *m_style.color : RedesignPalette::text.resolve(this);
    const QColor link = m_style.linkColor ? *m_style.linkColor : RedesignPalette::statusWorking.resolve(this);
    build(*m_document, m_text, m_style, font(), m_ink, link);
    // All measurements belong to the old document. The width -2 equals no target that layOutFor
    // can compute, so its next call surely lays the text out.
    m_idealSize.reset();
    m_heightCount = 0;
    m_heightNext = 0;
    m_layoutWidth = -2;
    // A right-to-left paragraph aligns to the text width: laid out at its
    // natural width it would draw elsewhere than at a wider width.
    const QString& all = m_text.text();
    m_rightToLeft = std::any_of(all.cbegin(), all.cend(), [](QChar c) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI: return true;
        default: return false;
        }
    });
    updateGeometry();
    update();
}

// Uses the natural size only if idealSize has already measured it; before that the answer is false
// and the text is laid out at the given width, which is valid but slower.
bool ReadableTextView::fitsUnwrapped(int width) const
{
    return !m_rightToLeft && m_idealSize && width >= m_idealSize->width();
}

void ReadableTextView::layOutFor(int width) const
{
    // Zero and negative widths become 1, since a negative text width means "do not wrap" to the
    // document.
    width = std::max(1, width);
    const qreal target = fitsUnwrapped(width) ? -1 : qreal(width);
    if (m_layoutWidth == target) return;
    // Setting a text width lays the whole document out again, also when the
    // width is the one it has.
    m_document->setTextWidth(target);
    m_layoutWidth = target;
}

// Answers from the natural height, then from the cache, and lays out only when both fail. A cache
// hit leaves the document at whatever width it had.
int ReadableTextView::textHeightFor(int width) const
{
    width = std::max(1, width);
    // Wider than the text's natural width nothing wraps: the natural height holds.
    if (fitsUnwrapped(width)) return m_idealSize->height();
    for (int i = 0; i < m_heightCount; ++i)
        if (m_heights[i].width == width) return m_heights[i].height;
    layOutFor(width);
    const int height = int(std::ceil(m_document->size().height()));
    // The slots are reused in a ring: after widths 300, 310, 320 and 330 fill slots 0 to 3, width
    // 340 overwrites the entry for 300.
    m_heights[m_heightNext] = HeightAt{width, height};
    m_heightNext = (m_heightNext + 1) % heightCacheSize;
    m_heightCount = std::min(m_heightCount + 1, heightCacheSize);
    return height;
}

int ReadableTextView::boxWidth(int innerWidth) const
{
    innerWidth = std::max(1, innerWidth);
    if (fillsContents()) return innerWidth;
    // A natural width of 200 in a space of 500 gives a box of 201, which holds the text unwrapped;
    // 900 in a space of 1000 is capped at 640 and gives 641, so it wraps. In a space of 150 the
    // first text gets 150.
    const int natural = std::max(1, std::min(idealSize().width(), 640));
    return std::min(innerWidth, natural + 1);
}

// Margins come off the width before measuring and go back onto the height: with margins of 8 and
// default alignment, width 216 measures the text at 200 and adds 16.
int ReadableTextView::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return textHeightFor(boxWidth(width - margins.left() - margins.right())) + margins.top() + margins.bottom();
}

// Moves the box only. The document and the cached heights stay valid, as heights are keyed by
// width and do not depend on alignment.
void ReadableTextView::setAlignment(Qt::Alignment alignment)
{
    if (alignment == m_alignment) return;
    m_alignment = alignment;
    updateGeometry();
    update();
}

QRect ReadableTextView::textRect() const
{
    const QRect inner = contentsRect();
    if (fillsContents()) return inner;
    const int width = boxWidth(inner.width());
    const int height = textHeightFor(width);
    int x = inner.left();
    // A box of 201 in a space of 300 is moved right by 99 / 2 = 49; the odd pixel stays on the
    // right.
    if (m_alignment & Qt::AlignHCenter) x += (inner.width() - width) / 2;
    else if (m_alignment & Qt::AlignRight) x += inner.width() - width;
    int y = inner.top();
    if (m_alignment & Qt::AlignVCenter) y += (inner.height() - height) / 2;
    else if (m_alignment & Qt::AlignBottom) y += inner.height() - height;
    return {x, y, width, height};
}

QSize ReadableTextView::idealSize() const
{
    if (!m_idealSize) {
        // Measuring needs the unwrapped layout, so this may change the document's width under a
        // caller that had laid it out for drawing.
        if (m_layoutWidth != -1) {
            m_document->setTextWidth(-1);
            m_layoutWidth = -1;
        }
        const QSizeF ideal = m_document->size();
        m_idealSize = QSize(int(std::ceil(ideal.width())), int(std::ceil(ideal.height())));
    }
    return *m_idealSize;
}

QSize ReadableTextView::sizeHint() const
{
    const QSize ideal = idealSize();
    // The hint is at most 640 wide for the text: an ideal width of 900 asks for 640 and the
    // wrapped height there.
    const int width = std::max(1, std::min(ideal.width(), 640));
    // At its own width the text does not wrap: its ideal height holds.
    const int height = width == ideal.width() ? ideal.height() : textHeightFor(width);
    const QMargins margins = contentsMargins();
    return {width + (fillsContents() ? 0 : 1) + margins.left() + margins.right(),
            height + margins.top() + margins.bottom()};
}

// Asks for no text height, so a layout may squeeze the view below its text; the needed height is
// told by heightForWidth.
QSize ReadableTextView::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {20 + margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void ReadableTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box = textRect();
    layOutFor(box.width());
    painter.translate(box.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // Plain runs have no colour of their own and take the palette's Text role, so the ink is set
    // there.
    context.palette.setColor(QPalette::Text, m_ink);
    if (hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(m_document.get());
        // The start may lie after the end when the drag went backwards; the cursor accepts both
        // orders.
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
    const QRect box = textRect();
    layOutFor(box.width());
    // The fuzzy hit picks the nearest position, so a drag beyond the text still extends the
    // selection. A miss gives -1, which becomes 0.
    const int position = m_document->documentLayout()->hitTest(point - box.topLeft(), Qt::FuzzyHit);
    return position < 0 ? 0 : position;
}

QString ReadableTextView::selectedText() const
{
    if (!hasSelection()) return {};
    QTextCursor cursor(m_document.get());
    cursor.setPosition(std::min(m_selectionStart, m_selectionEnd));
    cursor.setPosition(std::max(m_selectionStart, m_selectionEnd), QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    // A cursor reports a block break as U+2029, not as a line feed; without this step pasted text
    // would lose its usual line breaks.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void ReadableTextView::setSelection(int start, int end)
{
    // The character count includes the final block's separator: "abc" counts 4, and its last
    // cursor position is 3.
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
    // With nothing selected the clipboard keeps what it holds.
    if (text.isEmpty()) return false;
    RichClipboard::copy(text);
    return true;
}

void ReadableTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    QTextCursor cursor(m_document.get());
    cursor.setPosition(positionAt(event->position()));
    // In "one two" a double click on the second word sets the selection to 4 and 7, replacing the
    // empty one left by the first press.
    cursor.select(QTextCursor::WordUnderCursor);
    setSelection(cursor.anchor(), cursor.position());
}

// Copy without a selection falls through to the base class, so a parent can still handle the key.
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
    const QRect box = textRect();
    layOutFor(box.width());
    return m_document->documentLayout()->anchorAt(point - box.topLeft());
}

void ReadableTextView::mousePressEvent(QMouseEvent* event)
{
    // A left press on a link only remembers its href; elsewhere it starts a drag from an empty
    // selection. Other buttons leave the selection alone, so a right click can act on it.
    m_pressedAnchor = event->button() == Qt::LeftButton ? anchorAt(event->position()) : QString();
    if (event->button() == Qt::LeftButton && m_pressedAnchor.isEmpty()) {
        const int position = positionAt(event->position());
        m_selecting = true;
        setSelection(position, position);
    }
    // The base handler ignores the event and passes it to the parent; a press on a link is kept
    // here so that the parent does not react as well.
    if (m_pressedAnchor.isEmpty()) QWidget::mousePressEvent(event);
}

void ReadableTextView::mouseReleaseEvent(QMouseEvent* event)
{
    const QString anchor = anchorAt(event->position());
    // A link fires only when press and release hit the same href, so dragging off it cancels the
    // click. A selection drag that ends on a link does not fire either, as no href was remembered.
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
    // The start stays where the press was and only the end follows the pointer.
    if (m_selecting && (event->buttons() & Qt::LeftButton)) setSelection(m_selectionStart, positionAt(event->position()));
    setCursor(anchorAt(event->position()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void ReadableTextView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Font and colours are stored in the document, so a repaint alone would show the old ones.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange)
        rebuild();
}

} // namespace tolvane
