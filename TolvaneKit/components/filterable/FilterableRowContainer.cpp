/*
 * Sizes and paints the rows of a filterable list from what its model reports. `sizeHint` gives the
 * view a height and `paint` later fills the rectangle the view hands back; both go through
 * `columns` and `textHeight`, so the space reserved matches the text drawn. A change to a gap,
 * padding or line limit on one side therefore has to be made on the other as well. Fonts, metrics
 * and measured heights sit in one static `RowFonts`, shared by every caller and rebuilt when the
 * application font changes.
 */
#include "TolvaneKit/components/filterable/FilterableRowContainer.h"

#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/filterable/FilterableListLogic.h"
#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/components/filterable/FilterableRowContent.h"
#include "TolvaneKit/components/filterable/FilterableRowsModel.h"
#include "TolvaneKit/components/filterable/FilterableRowsView.h"

#include <QtCore/QHash>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractItemView>

namespace tolvane {

namespace {

using Kind = FilterableRowsModel::Kind;

constexpr int checkmarkWidth = 14;
constexpr int minimumSpacer = 8;
constexpr int dividerHeight = 9; // a 1-point line with 4 points above and below

QColor toneColor(FilterableRowContent::Tone tone, const QWidget* widget)
{
    switch (tone) {
    case FilterableRowContent::Tone::primary: return FilterableLook::primary(widget);
    case FilterableRowContent::Tone::secondary: return FilterableLook::secondary(widget);
    case FilterableRowContent::Tone::destructive: return FilterableLook::danger(widget);
    }
    // Reached only by a value outside the enum, which gets the primary colour.
    return FilterableLook::primary(widget);
}

struct HeightKey {
    QString text;
    int width = 0;
    int maxLines = 0;
    bool operator==(const HeightKey&) const = default;
};

// Has to cover only fields that `operator==` compares; otherwise equal keys could hash differently
// and lookups in `wrappedHeights` would miss.
size_t qHash(const HeightKey& key, size_t seed = 0) { return qHashMulti(seed, key.text, key.width, key.maxLines); }

struct TextStyle {
    QFont font;
    QFontMetrics metrics;
    /// Heights of wrapped texts by (text, width, line limit): a list that is
    /// filtered again lays out the same texts, and shaping them is the one
    /// expensive step of sizing rows.
    mutable QHash<HeightKey, int> wrappedHeights;

    explicit TextStyle(const QFont& f)
        : font(f)
        , metrics(f)
    {
    }
};

/// The row fonts with their metrics, made once per application font.
struct RowFonts {
    TextStyle title{FilterableLook::body()};
    TextStyle subtitle{FilterableLook::caption()};
    TextStyle footnote{FilterableLook::caption2()};

    static const RowFonts& current()
    {
        static std::unique_ptr<RowFonts> fonts;
        static QFont appFont;
        // The height caches live inside the styles, so new fonts also drop every cached height,
        // which is why `HeightKey` carries no font. A returned reference is good only until a
        // later call sees a different application font.
        if (!fonts || appFont != QGuiApplication::font()) {
            appFont = QGuiApplication::font();
            fonts = std::make_unique<RowFonts>();
        }
        return *fonts;
    }
};

/// Lines of `text` wrapped at `width`, at most `maxLines` (0: all).
QList<QTextLine> wrappedLines(QTextLayout& layout, int width, int maxLines)
{
    // The returned lines refer to `layout`, so it has to outlive them. Their y positions add up
    // exact line heights, whereas the callers add up rounded ones.
    QList<QTextLine> lines;
    layout.beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        lines.append(line);
        if (maxLines > 0 && lines.size() >= maxLines) break;
    }
    layout.endLayout();
    return lines;
}

/// Whether `text` fits one line of `width`; short texts are answered without
/// shaping them, which keeps sizing long lists cheap.
bool fitsOneLine(const QString& text, const TextStyle& style, int width)
{
    // Taking each character at the widest width gives an upper bound: 10 characters at 20 pixels
    // need at most 200, so they fit a width of 202 unmeasured. The product is 64-bit so that a
    // long text can't overflow it.
    if (text.size() * qint64(style.metrics.maxWidth()) <= width) return true;
    return style.metrics.horizontalAdvance(text) <= width;
}

int wrappedHeight(const QString& text, const TextStyle& style, int width, int maxLines);

int textHeight(const QString& text, const TextStyle& style, int width, int maxLines)
{
    // A one-line text is cut when drawn, so its height doesn't depend on the width. These cheap
    // answers, an empty text among them, never enter the cache.
    if (maxLines == 1 || text.size() * qint64(style.metrics.maxWidth()) <= width) return style.metrics.height();
    const HeightKey key{text, width, maxLines};
    if (const auto it = style.wrappedHeights.constFind(key); it != style.wrappedHeights.constEnd()) return *it;
    // Entries for earlier widths and texts stay until this limit, when the whole cache is emptied;
    // the heights are then measured again as they are asked for.
    if (style.wrappedHeights.size() > 100'000) style.wrappedHeights.clear();
    const int h = wrappedHeight(text, style, width, maxLines);
    style.wrappedHeights.insert(key, h);
    return h;
}

int wrappedHeight(const QString& text, const TextStyle& style, int width, int maxLines)
{
    if (style.metrics.horizontalAdvance(text) <= width) return style.metrics.height();
    QTextLayout layout(text, style.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    int h = 0;
    // Each line is rounded up by itself, as in `drawText`: two lines of 14.4 count as 15 + 15 =
    // 30, not 29. Rounding only the sum would reserve less than is drawn.
    for (const QTextLine& line : wrappedLines(layout, width, maxLines)) h += qCeil(line.height());
    return qMax(h, style.metrics.height());
}

// Returns the height used, so that the caller can place the next text below. Its one-line case
// draws at the metrics height, the same value `textHeight` gives for it.
int drawText(QPainter* p, const QString& text, const TextStyle& style, const QColor& color, const QRect& box, int maxLines)
{
    const QFont& font = style.font;
    const QFontMetrics& fm = style.metrics;
    p->setFont(font);
    p->setPen(color);
    if (maxLines == 1 || fitsOneLine(text, style, box.width())) {
        p->drawText(QRect(box.left(), box.top(), box.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(text, Qt::ElideRight, box.width()));
        return fm.height();
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QList<QTextLine> lines = wrappedLines(layout, box.width(), maxLines);
    int h = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QTextLine& line = lines.at(i);
        const bool lastAllowed = maxLines > 0 && i == maxLines - 1 && line.textStart() + line.textLength() < text.size();
        if (lastAllowed) {
            // Everything from this line's start to the end of the text is passed, because the line
            // alone already fits the width and would show no ellipsis.
            const QString rest = text.mid(line.textStart());
            p->drawText(QRect(box.left(), box.top() + h, box.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(rest, Qt::ElideRight, box.width()));
        } else {
            // `draw` adds the line's own position to the point given, so its y is taken off again
            // and the rounded running height decides where the line goes.
            line.draw(p, QPointF(box.left(), box.top() + h - line.y()));
        }
        h += qCeil(line.height());
    }
    return h;
}

struct ColumnWidths {
    int text = 0;
    int left = 0;
};

// Splits the row width into the text column and its left offset. With the default paddings, an
// icon and a check mark, a width of 300 loses 32 + 8 for padding and spacer, 32 for the icon and
// 26 for the check mark: the text gets 202 and starts at 48.
ColumnWidths columns(const FilterableRowContent& c, int width)
{
    ColumnWidths w;
    w.left = c.horizontalPadding;
    int used = c.horizontalPadding * 2 + minimumSpacer;
    if (!c.symbol.isEmpty()) {
        used += c.iconFrameWidth + c.spacing;
        w.left += c.iconFrameWidth + c.spacing;
    }
    if (c.showsCheckmark) used += checkmarkWidth + c.spacing;
    // Keeps a usable wrapping width in very narrow rows, at the price of text reaching under the
    // check mark or past the edge.
    w.text = qMax(20, width - used);
    return w;
}

// Null for any other model, a proxy included; `paint` then draws nothing and `sizeHint` returns an
// invalid size.
const FilterableRowsModel* rowsModel(const QModelIndex& index)
{
    return qobject_cast<const FilterableRowsModel*>(index.model());
}

} // namespace

FilterableRowContainer::FilterableRowContainer(Options options, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_options(std::move(options))
{
}

bool FilterableRowContainer::effectiveHighlight(bool isHighlighted, bool isEnabled)
{
    return isHighlighted && FilterableListLogic::isRowHighlightable(isEnabled);
}

qreal FilterableRowContainer::highlightRadius(bool clickable, bool showsHoverHighlight)
{
    return clickable && showsHoverHighlight ? 6 : 9;
}

bool FilterableRowContainer::showsHoverFill(bool clickable, bool showsHoverHighlight, bool isEnabled, bool hovering, bool isPressed)
{
    return clickable && showsHoverHighlight && FilterableListLogic::isHoverHighlightActive(isEnabled, hovering, isPressed);
}

// Stacks the texts with 2 points between them, adds the vertical padding and applies the minimum.
// With default padding, a title of 18 gives 18 + 12 = 30, raised to 44; a subtitle of 14 makes it
// 18 + 2 + 14 + 12 = 46, which stands.
int FilterableRowContainer::contentHeight(const FilterableRowContent& c, int width)
{
    const ColumnWidths w = columns(c, width);
    const RowFonts& fonts = RowFonts::current();
    int h = textHeight(c.title, fonts.title, w.text, c.titleWraps ? 0 : 1);
    if (!c.subtitle.isEmpty()) h += 2 + textHeight(c.subtitle, fonts.subtitle, w.text, c.subtitleMaxLines);
    if (!c.footnote.isEmpty()) h += 2 + textHeight(c.footnote, fonts.footnote, w.text, 0);
    return qMax(c.minHeight, h + 2 * c.verticalPadding);
}

void FilterableRowContainer::paintContent(QPainter* p, const QRect& rect, const FilterableRowContent& c, const QWidget* widget)
{
    p->save();
    // Multiplied with the painter's opacity, so dimming set by the caller is kept; `restore` at
    // the end undoes it for the next row.
    p->setOpacity(p->opacity() * c.opacity);
    const ColumnWidths w = columns(c, rect.width());
    const QColor titleColor = toneColor(c.titleTone, widget);

    const RowFonts& fonts = RowFonts::current();
    // Must add up the same heights as `contentHeight`, or the block would sit off centre or run
    // out of the row.
    int textH = textHeight(c.title, fonts.title, w.text, c.titleWraps ? 0 : 1);
    if (!c.subtitle.isEmpty()) textH += 2 + textHeight(c.subtitle, fonts.subtitle, w.text, c.subtitleMaxLines);
    if (!c.footnote.isEmpty()) textH += 2 + textHeight(c.footnote, fonts.footnote, w.text, 0);
    // Centres the block when the row is taller than needed: text of 18 in a row of 44 starts 13
    // down. The top padding is the least offset.
    int y = rect.top() + qMax(c.verticalPadding, (rect.height() - textH) / 2);

    if (!c.symbol.isEmpty()) {
        const QRect iconBox(rect.left() + c.horizontalPadding, rect.top(), c.iconFrameWidth, rect.height());
        const int side = 16;
        SymbolIcon::paint(*p, QRectF(iconBox.center().x() - side / 2.0, iconBox.center().y() - side / 2.0, side, side), c.symbol, titleColor);
    }
    const int x = rect.left() + w.left;
    y += drawText(p, c.title, fonts.title, titleColor, QRect(x, y, w.text, rect.bottom() - y), c.titleWraps ? 0 : 1);
    if (!c.subtitle.isEmpty()) {
        // Under a destructive title, a subtitle with the default tone takes a fainter version of
        // the title colour instead of the usual secondary one; a subtitle with another tone keeps
        // its own.
        const QColor color = c.subtitleTone == FilterableRowContent::Tone::secondary && c.titleTone == FilterableRowContent::Tone::destructive
            ? FilterableLook::withAlpha(titleColor, 0.62)
            : toneColor(c.subtitleTone, widget);
        y += 2 + drawText(p, c.subtitle, fonts.subtitle, color, QRect(x, y + 2, w.text, rect.bottom() - y), c.subtitleMaxLines);
    }
    if (!c.footnote.isEmpty())
        drawText(p, c.footnote, fonts.footnote, FilterableLook::secondary(widget), QRect(x, y + 2, w.text, rect.bottom() - y), 0);
    if (c.showsCheckmark) {
        // `QRect::right()` is one less than left plus width, hence the + 1. In a row from 0 to 300
        // with padding 16 the box runs from 270 to 284, exactly the padding away from the edge.
        const QRectF box(rect.right() - c.horizontalPadding - checkmarkWidth + 1, rect.center().y() - checkmarkWidth / 2.0, checkmarkWidth,
            checkmarkWidth);
        SymbolIcon::paint(*p, box, QStringLiteral("checkmark"), FilterableLook::accent(widget));
    }
    p->restore();
}

// The gap belongs to the top of each row but the first. `sizeHint` adds it to the height and
// `paint` takes it off the rectangle, so fills never cover it.
int FilterableRowContainer::topGap(const QModelIndex& index) const
{
    return index.row() > 0 ? m_options.rowSpacing : 0;
}

void FilterableRowContainer::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const FilterableRowsModel* model = rowsModel(index);
    if (!model) return;
    const FilterableRowsModel::Entry entry = model->entryAt(index.row());
    QRect rect = option.rect.adjusted(m_options.contentHorizontalPadding, topGap(index), -m_options.contentHorizontalPadding, 0);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    switch (entry.kind) {
    case Kind::item: {
        const bool enabled = model->isItemEnabled(index.row());
        const bool highlighted = effectiveHighlight(model->isItemHighlighted(index.row()), enabled);
        const auto* view = qobject_cast<const FilterableRowsView*>(option.widget);
        const bool pressed = view && view->pressedRow() == index.row();
        const bool hovering = option.state.testFlag(QStyle::State_MouseOver);
        // The hover fill goes down before the highlight and both before the content, so a row can
        // show both tints with its text on top. Neither fill is dimmed by the content's opacity.
        if (showsHoverFill(m_options.clickable, m_options.showsHoverHighlight, enabled, hovering, pressed)) {
            QPainterPath hover;
            hover.addRoundedRect(QRectF(rect).adjusted(4, 0, -4, 0), 6, 6);
            p->fillPath(hover, FilterableLook::withAlpha(FilterableLook::accent(option.widget), 0.18));
        }
        if (highlighted) {
            const qreal r = highlightRadius(m_options.clickable, m_options.showsHoverHighlight);
            QPainterPath fill;
            fill.addRoundedRect(QRectF(rect), r, r);
            p->fillPath(fill, FilterableLook::withAlpha(FilterableLook::accent(option.widget), 0.12));
        }
        paintContent(p, rect, model->content(index.row()), option.widget);
        break;
    }
    case Kind::header: {
        const QString title = model->section(entry.index).title;
        const QFont font = m_options.plainSectionHeaders ? FilterableLook::withWeight(FilterableLook::caption(), QFont::DemiBold)
                                                         : m_options.sectionHeaderFont;
        // An unset header colour is invalid and falls back to the secondary colour.
        const QColor color = m_options.plainSectionHeaders || !m_options.sectionHeaderColor.isValid()
            ? FilterableLook::secondary(option.widget)
            : m_options.sectionHeaderColor;
        const int top = m_options.plainSectionHeaders ? 8 : m_options.sectionHeaderTopPadding;
        p->setFont(font);
        p->setPen(color);
        // The insets of `top` above and 4 below are the ones `sizeHint` adds to the font height
        // for a header.
        p->drawText(rect.adjusted(16, top, -16, -4), Qt::AlignLeft | Qt::AlignVCenter, title);
        break;
    }
    case Kind::divider: {
        p->setPen(QPen(option.palette.color(QPalette::Mid), 1));
        // Four points above, the line and four below make up `dividerHeight`. The half-point shift
        // puts the antialiased line in the middle of one pixel row, so it stays sharp.
        const int y = rect.top() + 4;
        p->drawLine(QPointF(rect.left(), y + 0.5), QPointF(rect.right() + 1, y + 0.5));
        break;
    }
    default: break; // widget rows draw themselves
    }
    p->restore();
}

QSize FilterableRowContainer::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const FilterableRowsModel* model = rowsModel(index);
    if (!model) return {};
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int fullWidth = view ? view->viewport()->width() : option.rect.width();
    // Texts are wrapped at this width, so it has to equal what `paint` leaves after its insets: a
    // viewport of 300 with padding 8 gives 284 in both. The lower limit of 40 covers a view that
    // has no real width yet.
    const int width = qMax(40, fullWidth - 2 * m_options.contentHorizontalPadding);
    const FilterableRowsModel::Entry entry = model->entryAt(index.row());
    int h = 0;
    switch (entry.kind) {
    case Kind::item: h = contentHeight(model->content(index.row()), width); break;
    case Kind::header: {
        const QFont font = m_options.plainSectionHeaders ? FilterableLook::caption() : m_options.sectionHeaderFont;
        const int top = m_options.plainSectionHeaders ? 8 : m_options.sectionHeaderTopPadding;
        h = QFontMetrics(font).height() + top + 4;
        break;
    }
    case Kind::divider:
        // A divider row may carry a widget of its own, whose height then replaces that of the
        // painted line.
        if (QWidget* w = view ? view->indexWidget(index) : nullptr)
            h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
        else h = dividerHeight;
        break;
    case Kind::spacer: h = 12; break;
    default:
        // Widget rows take their height from the widget the view holds for the index. Until one is
        // set the height is 0, so the row has to be measured again after the widget is attached.
        if (QWidget* w = view ? view->indexWidget(index) : nullptr)
            h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
        break;
    }
    return QSize(width, h + topGap(index));
}

} // namespace tolvane
