#pragma once
// Paints one styled text (a `ReadableText`) as a `QTextDocument` built run by
// run with a `QTextCursor`: emphasis, strong, inline code, strike-through and
// links; no resources are ever loaded (images and remote references in a
// text stay text). Wraps at its width (height for width), and reports a
// clicked link through `linkActivated` without opening anything itself.
// The owner can select text by dragging (a double click selects a word);
// Ctrl+C copies the selection as plain text. Assistive clients read the text
// as the view's name.

#include "TolvaneKit/models/chat/ReadableText.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <memory>

class QTextDocument;

namespace tolvane {

/// How a readable text is drawn.
struct ReadableTextStyle {
    qreal pointSize = 0; // 0: the widget font's size
    QFont::Weight weight = QFont::Normal;
    bool monospaced = false;
    std::optional<QColor> color;
    std::optional<QColor> linkColor;
    bool operator==(const ReadableTextStyle&) const = default;
};

class ReadableTextView final : public QWidget {
    Q_OBJECT
public:
    using Style = ReadableTextStyle;

    explicit ReadableTextView(QWidget* parent = nullptr);
    ~ReadableTextView() override;

    void setText(const ReadableText& text, const Style& style = {});
    void setText(const QString& plain, const Style& style = {}) { setText(ReadableText(plain), style); }
    const ReadableText& text() const { return m_text; }
    QString plainText() const { return m_text.text(); }
    /// The document as built (tests read its formats).
    const QTextDocument& document() const { return *m_document; }

    /// Builds the document of a text: one cursor insertion per run. Runs
    /// take the document's default font and are drawn in the painter's text
    /// colour, which is to be `ink`; formats hold what differs (code, weight,
    /// links in `link`).
    static void build(QTextDocument& document, const ReadableText& text, const Style& style, const QFont& base,
                      const QColor& ink, const QColor& link);

    /// The selected text (line breaks as "\n"); empty when nothing is selected.
    QString selectedText() const;
    bool hasSelection() const { return m_selectionStart != m_selectionEnd; }
    /// Selects the characters between two document positions (clamped).
    void setSelection(int start, int end);
    void clearSelection() { setSelection(0, 0); }
    /// Puts the selection on the clipboard as plain text; false when nothing is selected.
    bool copySelection();

    /// The text's natural size without wrapping beyond its own line breaks
    /// (contents margins not included).
    QSize idealSize() const;

    /// Where the text sits inside the contents rectangle. The default (left,
    /// top) fills the rectangle: a right-to-left paragraph aligns to its right
    /// edge. Any other alignment sets the text in a box one point wider than
    /// its natural width (at most the rectangle's width) placed horizontally
    /// and vertically by the alignment; the size hint asks for that box.
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }
    /// The rectangle the text is drawn in at the widget's current size.
    QRect textRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void linkActivated(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    bool fillsContents() const { return m_alignment == (Qt::AlignLeft | Qt::AlignTop); }
    /// The width of the text box in a contents rectangle `innerWidth` wide.
    int boxWidth(int innerWidth) const;
    /// The height of the text alone laid out at `width`.
    int textHeightFor(int width) const;
    /// Lays the document out for drawing at `width`: at its natural width
    /// when it fits unwrapped (a text without right-to-left runs draws the
    /// same there), else wrapped at `width`. Nothing happens when the
    /// document is laid out so already.
    void layOutFor(int width) const;
    bool fitsUnwrapped(int width) const;
    QString anchorAt(const QPointF& point) const;
    int positionAt(const QPointF& point) const;

    ReadableText m_text;
    Style m_style;
    std::unique_ptr<QTextDocument> m_document;
    QString m_pressedAnchor;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    bool m_selecting = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    // Layout results of the current text, kept until it changes: the
    // natural size, the heights at the last few widths asked for, and the
    // text width the document is laid out at now (-1 natural, -2 none).
    mutable std::optional<QSize> m_idealSize;
    struct HeightAt {
        int width = 0;
        int height = 0;
    };
    static constexpr int heightCacheSize = 4;
    mutable HeightAt m_heights[heightCacheSize];
    mutable int m_heightCount = 0;
    mutable int m_heightNext = 0;
    mutable qreal m_layoutWidth = -2;
    bool m_rightToLeft = false;
    /// The text colour as resolved when the document was built (a palette
    /// change builds it again).
    QColor m_ink;
};

} // namespace tolvane
