#pragma once
// A one-line caption of a transcript row (a title, a time, a list marker): a
// QLabel in every respect (text, object name, size hints, accessibility)
// that keeps the line its text was laid out into and draws that at each
// paint, the way the label's style draws plain text (the text in the
// foreground role's colour, centred vertically, clipped to the label where
// it overflows). A label lays its text out again at every paint. Anything
// else (wrapped, selectable or rich text, a frame, an indent or margin,
// right-to-left or several lines, a disabled label, decorated fonts, other
// alignments) is drawn by the label itself. Main thread.

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QLabel>

#include <memory>

namespace tolvane {

class MacRowCaption final : public QLabel {
public:
    explicit MacRowCaption(const QString& text, QWidget* parent = nullptr)
        : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QString shown = text();
        if (!drawsItself(shown)) {
            QLabel::paintEvent(event);
            return;
        }
        if (shown.isEmpty()) return;
        QPainter painter(this);
        const QFont deviceFont = painter.font();
        const int dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
        if (!m_line || m_lineText != shown || m_lineFont != deviceFont || m_lineDpi != dpi)
            layOut(shown, deviceFont, painter.device(), dpi);
        painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
        // Where the style's text drawing puts one line: at the left, centred
        // vertically on whole pixels, clipped to the label only where it overflows.
        const QRectF area(contentsRect());
        const QTextLine line = m_line->lineAt(0);
        const qreal lineHeight = line.ascent() + line.descent();
        qreal yOffset = (area.height() - lineHeight) / 2;
        const QTransform& transform = painter.transform();
        if (transform.type() <= QTransform::TxScale && transform.m22() != 0)
            yOffset = -qRound(-yOffset * transform.m22()) / transform.m22();
        const QPointF origin(area.x(), area.y() + yOffset);
        const bool clip = !area.contains(QRectF(origin, QSizeF(line.naturalTextWidth(), lineHeight)));
        if (clip) {
            painter.save();
            painter.setClipRect(area, Qt::IntersectClip);
        }
        line.draw(&painter, origin);
        if (clip) painter.restore();
    }

private:
    bool drawsItself(const QString& shown) const
    {
        constexpr Qt::TextInteractionFlags editing =
            Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
        const QFont& shownFont = font();
        return isEnabled() && textFormat() == Qt::PlainText && !wordWrap() && !(textInteractionFlags() & editing) &&
               frameShape() == QFrame::NoFrame && indent() <= 0 && margin() == 0 &&
               alignment() == (Qt::AlignLeft | Qt::AlignVCenter) && layoutDirection() == Qt::LeftToRight &&
               !shownFont.underline() && !shownFont.overline() && !shownFont.strikeOut() &&
               !shown.contains(QLatin1Char('\n')) && !shown.contains(QLatin1Char('\r')) &&
               !shown.contains(QLatin1Char('\t')) && !shown.contains(QChar::LineSeparator) && !shown.isRightToLeft();
    }

    /// The text in one line of unlimited width, left to right, in the
    /// painter's font for its device.
    void layOut(const QString& shown, const QFont& deviceFont, QPaintDevice* device, int dpi)
    {
        m_line = std::make_unique<QTextLayout>(shown, deviceFont, device);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        m_line->setTextOption(option);
        m_line->setCacheEnabled(true);
        m_line->beginLayout();
        QTextLine line = m_line->createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        m_line->endLayout();
        m_lineText = shown;
        m_lineFont = deviceFont;
        m_lineDpi = dpi;
    }

    std::unique_ptr<QTextLayout> m_line;
    QString m_lineText;
    QFont m_lineFont;
    int m_lineDpi = 0;
};

} // namespace tolvane
