/*
 * Draws single lines of text and reuses their layouts, so that repainting the same line does not
 * lay it out again. `draw` asks `keeps` whether flags and text are of the simple kind and passes
 * the others to `drawText`. For the rest it takes a shape from a per-thread hash, laid out on
 * first use, and works out alignment and clipping for the rectangle at hand.
 */
#include "TolvaneKit/components/rail/RailTextLine.h"

#include <QtCore/QHash>
#include <QtGui/QPaintDevice>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <memory>

namespace tolvane::RailTextLine {

namespace {

// What a layout depends on. Pen colour and rectangle are left out because they matter only when
// drawing, so one shape serves the same line in different colours and places.
struct RailTextLineKey {
    QFont font;
    QString text;
    int dpi = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool operator==(const RailTextLineKey&) const = default;
};

size_t qHash(const RailTextLineKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.text, key.dpi, int(key.direction));
}

/// The line as `drawText` lays it out for a single-line text: no wrapping, a
/// line width no text reaches, the line at the top, its height the font's
/// ascent and descent.
struct RailTextLineShape {
    QTextLayout layout;
    double width = 0;
    double height = 0;
};

using RailTextLineCache = QHash<RailTextLineKey, std::shared_ptr<RailTextLineShape>>;

RailTextLineCache& railTextLines()
{
    // One hash for each thread, so lookups need no lock and a layout is not shared between
    // threads.
    thread_local RailTextLineCache lines;
    return lines;
}

std::shared_ptr<RailTextLineShape> railTextLineShape(const QPainter& painter, const QString& text)
{
    const QPaintDevice* device = painter.device();
    RailTextLineKey key{painter.font(), text, device ? device->logicalDpiY() : 0, painter.layoutDirection()};
    RailTextLineCache& lines = railTextLines();
    if (const auto it = lines.constFind(key); it != lines.constEnd()) return *it;
    auto shape = std::make_shared<RailTextLineShape>();
    shape->layout.setText(text);
    shape->layout.setFont(key.font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(key.direction);
    shape->layout.setTextOption(option);
    shape->layout.setCacheEnabled(true);
    shape->layout.beginLayout();
    QTextLine line = shape->layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        shape->height = line.ascent() + line.descent();
        shape->width = line.naturalTextWidth();
    }
    shape->layout.endLayout();
    // A full cache is emptied whole, before the insert so that the new shape stays; other lines
    // are laid out again on their next draw. A caller still holding a shape keeps it alive through
    // the shared pointer.
    if (lines.size() >= keptLimit) lines.clear();
    lines.insert(std::move(key), shape);
    return shape;
}

} // namespace

bool keeps(int flags, const QString& text)
{
    constexpr int covered = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask | Qt::TextSingleLine | Qt::TextDontClip;
    // A flag outside `covered`, such as word wrapping or mnemonics, asks for work that the kept
    // layout does not do.
    if ((flags & ~covered) != 0 || !(flags & Qt::TextSingleLine)) return false;
    // Absolute horizontal alignments only (leading and trailing follow the direction).
    const int horizontal = flags & Qt::AlignHorizontal_Mask;
    // No horizontal flag counts as left. Two at once, such as left with right, equal none of these
    // values and are refused.
    if (horizontal != 0 && horizontal != Qt::AlignLeft && horizontal != Qt::AlignRight && horizontal != Qt::AlignHCenter)
        return false;
    if (text.isEmpty() || text.back().isSpace() || text.front().isSpace()) return false;
    for (const QChar c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator || c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
            return false;
    return true;
}

void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text)
{
    // Left to right, or from the text (the painter's default): the kept
    // texts hold no right-to-left letters, so both lay out left to right.
    if (!keeps(flags, text) || painter.layoutDirection() == Qt::RightToLeft) {
        painter.drawText(rect, flags, text);
        return;
    }
    // `drawText` draws nothing without a pen either, so the lookup is spared.
    if (painter.pen().style() == Qt::NoPen) return;
    const std::shared_ptr<RailTextLineShape> shape = railTextLineShape(painter, text);
    double yoff = 0;
    double xoff = 0;
    if (flags & Qt::AlignBottom) yoff = rect.height() - shape->height;
    else if (flags & Qt::AlignVCenter) yoff = (rect.height() - shape->height) / 2;
    if (flags & Qt::AlignRight) xoff = rect.width() - shape->width;
    else if (flags & Qt::AlignHCenter) xoff = (rect.width() - shape->width) / 2;
    const QRectF bounds(rect.x() + xoff, rect.y() + yoff, shape->width, shape->height);
    // The clip is set only when the text reaches past the rectangle, which spares saving and
    // restoring the painter for lines that fit.
    const bool clip = !(flags & Qt::TextDontClip) && !rect.contains(bounds);
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    const QTextLine line = shape->layout.lineAt(0);
    if (line.isValid()) {
        // Each line's own advance places it, as the painter's layout does.
        const double advance = line.horizontalAdvance();
        double lineX = 0;
        if (flags & Qt::AlignRight) lineX = rect.width() - advance;
        else if (flags & Qt::AlignHCenter) lineX = (rect.width() - advance) / 2;
        line.draw(&painter, QPointF(rect.x() + lineX, rect.y() + yoff));
    }
    if (clip) painter.restore();
}

// Counts the calling thread's shapes only.
qsizetype keptCount()
{
    return railTextLines().size();
}

} // namespace tolvane::RailTextLine
