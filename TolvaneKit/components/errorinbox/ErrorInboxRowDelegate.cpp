/*
 * Measures and paints the cards of the error inbox list. sizeHint() and paint() both take a
 * group's geometry from inboxGroupLayout(), so the height reserved for a row fits what is drawn
 * when both get the same width. App rows have a fixed height and are laid out while painting. The
 * gap between cards belongs to the row: sizeHint() adds kGap below the card and paint() leaves it
 * bare.
 */
#include "TolvaneKit/components/errorinbox/ErrorInboxRowDelegate.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QWidget>

namespace tolvane {

namespace {

constexpr int kInboxAppPadding = 16;
constexpr int kInboxGroupPadding = 14;
constexpr int kInboxMinHeight = 48;

// The model must answer Qt::UserRole with an ErrorInboxRow; any other value yields a default row,
// which is of kind app.
ErrorInboxRow inboxRowOf(const QModelIndex& index)
{
    return index.data(Qt::UserRole).value<ErrorInboxRow>();
}

QFont inboxSubheadline()
{
    return DesignFont::system(12, QFont::DemiBold);
}

QFont inboxCaption(QFont::Weight weight = QFont::Normal)
{
    return DesignFont::system(10, weight);
}

QFont inboxMono()
{
    return DesignFont::monospaced(10);
}

// Height of the wrapped text at the given width. The 100000 is just room to grow, and the width is
// held to at least 1 for very narrow rows. A `maxLines` of 0 means no limit; with 3 and a line
// spacing of 15, text 75 high is reported as 45.
int inboxTextHeight(const QFont& font, int width, const QString& text, int maxLines = 0)
{
    const QFontMetrics fm(font);
    const int h = fm.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap | Qt::TextWrapAnywhere, text).height();
    return maxLines > 0 ? std::min(h, fm.lineSpacing() * maxLines) : h;
}

// Places of a group card's parts, relative to the card's top left corner. Parts that are not shown
// keep a null rect, which paint() tests for the note and the fix.
struct InboxGroupLayout {
    QRect chip, title, meta, sample, note, fix;
    int height = 0;
};

// Stacks the parts from top to bottom, with `y` as the running lower edge. Any change to a font,
// prefix or padding here must be matched in paint(), or text is cut off or leaves a hole.
InboxGroupLayout inboxGroupLayout(const ErrorInboxRow& row, int width)
{
    InboxGroupLayout l;
    const ErrorInboxGroup& g = row.group;
    const int inner = width - 2 * kInboxGroupPadding;
    const QFontMetrics chipFm(inboxCaption(QFont::DemiBold));
    const int chipW = chipFm.horizontalAdvance(g.status) + 16;
    const int chipH = chipFm.height() + 4;
    int y = kInboxGroupPadding;
    l.chip = QRect(kInboxGroupPadding, y, chipW, chipH);
    const int titleX = kInboxGroupPadding + chipW + 8;
    // The title takes what the chip leaves: at width 400 with a chip 60 wide it starts at 82 and
    // is 304 wide.
    const int titleW = width - kInboxGroupPadding - titleX;
    // At least as high as the chip, so the summary line below clears both.
    const int titleH = std::max(chipH, inboxTextHeight(inboxSubheadline(), titleW, g.title, row.expanded ? 0 : 3));
    l.title = QRect(titleX, y, titleW, titleH);
    y += titleH + 4;
    const int metaH = inboxTextHeight(inboxCaption(), inner, row.meta);
    l.meta = QRect(kInboxGroupPadding, y, inner, metaH);
    y += metaH;
    if (row.expanded) {
        y += 8;
        // The 20 covers an inner margin of 10 on each side, in width as well as height; paint()
        // insets the text by the same 10.
        const int sampleH = inboxTextHeight(inboxMono(), inner - 20, ErrorInboxRowDelegate::sampleText(g)) + 20;
        l.sample = QRect(kInboxGroupPadding, y, inner, sampleH);
        y += sampleH;
        // An absent or empty note takes neither height nor gap, and the fix below follows the same
        // rule.
        if (g.note && !g.note->isEmpty()) {
            y += 8;
            const int h = inboxTextHeight(inboxCaption(), inner, QStringLiteral("Note: ") + *g.note);
            l.note = QRect(kInboxGroupPadding, y, inner, h);
            y += h;
        }
        if (g.fixHead && !g.fixHead->isEmpty()) {
            y += 8;
            const int h = inboxTextHeight(inboxMono(), inner, QStringLiteral("Fix: ") + *g.fixHead);
            l.fix = QRect(kInboxGroupPadding, y, inner, h);
            y += h;
        }
    }
    l.height = std::max(kInboxMinHeight, y + kInboxGroupPadding);
    return l;
}

void inboxCard(QPainter* p, const QRect& r, const QWidget* w)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(r), 14, 14);
    p->fillPath(path, RedesignPalette::group.resolve(w));
}

} // namespace

// The comparison is exact, so an unknown status gets the muted colour too.
QColor ErrorInboxRowDelegate::statusColor(const QString& status, const QWidget* widget)
{
    if (status == QLatin1String("new")) return RedesignPalette::danger.resolve(widget);
    if (status == QLatin1String("open")) return QColor(0xE0, 0x7A, 0x10);
    return RedesignPalette::muted.resolve(widget);
}

// A missing sample and one with empty text are treated alike. Layout and painting both call this,
// so the placeholder is measured like real text.
QString ErrorInboxRowDelegate::sampleText(const ErrorInboxGroup& group)
{
    const QString text = group.sample ? group.sample->text() : QString();
    return text.isEmpty() ? QStringLiteral("No sample was kept.") : text;
}

QSize ErrorInboxRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ErrorInboxRow row = inboxRowOf(index);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The viewport's width is preferred because wrapping, and so the height, depends on the width
    // the row will get. With no usable width 400 is assumed, and anything below 200 counts as 200.
    const int available = view ? view->viewport()->width() : option.rect.width();
    const int width = std::max(200, available > 0 ? available : 400);
    const int h = row.kind == ErrorInboxRow::Kind::app ? kInboxMinHeight : inboxGroupLayout(row, width).height;
    return QSize(width, h + kGap);
}

void ErrorInboxRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ErrorInboxRow row = inboxRowOf(index);
    const QWidget* w = option.widget;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 0, 0, -kGap);
    const QColor text = RedesignPalette::text.resolve(w);
    const QColor muted = RedesignPalette::muted.resolve(w);
    if (row.kind == ErrorInboxRow::Kind::app) {
        inboxCard(p, card, w);
        // The app row is filled from right to left: each text is drawn at the right edge of `r`,
        // which then moves left by the text's width and a gap. An "open" text 40 wide takes 50
        // off. The name comes last and is elided to what remains.
        QRect r = card.adjusted(kInboxAppPadding, 0, -kInboxAppPadding, 0);
        p->setFont(DesignFont::system(10, QFont::DemiBold));
        p->setPen(RedesignPalette::dim.resolve(w));
        p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("›"));
        // Measured with the painter's current font, so this must come before the next setFont().
        r.setRight(r.right() - 10 - QFontMetrics(p->font()).horizontalAdvance(QStringLiteral("›")));
        const QString open = QString::number(row.app.counts.open) + QStringLiteral(" open");
        p->setFont(DesignFont::system(12));
        p->setPen(muted);
        p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, open);
        r.setRight(r.right() - 10 - QFontMetrics(p->font()).horizontalAdvance(open));
        const bool hasNew = row.app.counts.newCount > 0;
        const QString fresh = QString::number(row.app.counts.newCount) + QStringLiteral(" new");
        p->setFont(DesignFont::system(12, hasNew ? QFont::DemiBold : QFont::Normal));
        p->setPen(hasNew ? RedesignPalette::danger.resolve(w) : muted);
        p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, fresh);
        r.setRight(r.right() - 8 - QFontMetrics(p->font()).horizontalAdvance(fresh));
        p->setFont(DesignFont::system(13, QFont::DemiBold));
        p->setPen(text);
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(p->font()).elidedText(row.app.app, Qt::ElideRight, r.width()));
        p->restore();
        return;
    }
    const ErrorInboxGroup& g = row.group;
    const bool faded = g.status == QLatin1String("muted") || g.status == QLatin1String("resolved");
    // Set before the card is filled, so a muted or resolved group fades as a whole, background
    // included.
    p->setOpacity(faded ? 0.6 : 1.0);
    inboxCard(p, card, w);
    // From here on coordinates are relative to the card, as the layout's rects are; the card
    // itself was filled in view coordinates.
    p->translate(card.topLeft());
    const InboxGroupLayout l = inboxGroupLayout(row, card.width());
    const QColor chip = statusColor(g.status, w);
    QColor wash = chip;
    wash.setAlphaF(0.15f);
    QPainterPath capsule;
    // A radius of half the height rounds the ends into a full capsule.
    capsule.addRoundedRect(QRectF(l.chip), l.chip.height() / 2.0, l.chip.height() / 2.0);
    p->fillPath(capsule, wash);
    p->setFont(inboxCaption(QFont::DemiBold));
    p->setPen(chip);
    p->drawText(l.chip, Qt::AlignCenter, g.status);
    p->setFont(inboxSubheadline());
    p->setPen(text);
    p->save();
    // The layout caps a closed row's title at three lines, but drawText() would go on past the
    // rect; the clip hides the rest. The inner save and restore keep the clip off the parts below.
    p->setClipRect(l.title);
    p->drawText(l.title, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere, g.title);
    p->restore();
    p->setFont(inboxCaption());
    p->setPen(muted);
    p->drawText(l.meta, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row.meta);
    if (row.expanded) {
        QPainterPath box;
        box.addRoundedRect(QRectF(l.sample), 8, 8);
        QColor fill = text;
        fill.setAlphaF(0.06f);
        p->fillPath(box, fill);
        p->setFont(inboxMono());
        p->setPen(text);
        p->drawText(l.sample.adjusted(10, 10, -10, -10), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere,
                    sampleText(g));
        p->setPen(muted);
        // The layout sets this rect only for a note that is present and not empty, so the test
        // also covers the dereference; the fix works the same way.
        if (!l.note.isNull()) {
            p->setFont(inboxCaption());
            p->drawText(l.note, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QStringLiteral("Note: ") + *g.note);
        }
        if (!l.fix.isNull()) {
            p->setFont(inboxMono());
            p->drawText(l.fix, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere,
                        QStringLiteral("Fix: ") + *g.fixHead);
        }
    }
    p->restore();
}

} // namespace tolvane
