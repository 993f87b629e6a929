/*
 * Measures and paints one hosted model without keeping any state. The height and paint functions
 * go down the row in the same steps, with the same fonts, gaps and wrapping, so a change to one
 * must be made in the other or text will overlap or be cut off. Both take the sizes of the
 * capability line from capabilityItems, and paint then matches each size to its text by position.
 */
#include "TolvaneKit/views/sessionmodels/ModelPickerRow.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/views/sessionmodels/ModelChipFlow.h"
#include "TolvaneKit/views/sessionmodels/SubscriptionBadge.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane::ModelPickerRow {

namespace {

constexpr int kPadV = 6;
constexpr int kPadH = 12;
constexpr int kMark = 18;
constexpr int kLineGap = 5;

// These fonts serve measuring and painting alike.
QFont rowCaption2() { return DesignFont::system(10); }
QFont rowName() { return DesignFont::system(13, QFont::DemiBold); }
QFont rowId() { return DesignFont::monospaced(11); }
QFont rowCaption() { return DesignFont::system(11); }

// The rectangle is tall enough not to limit the text, and the floor of 20 keeps its width positive
// when the column has collapsed. Breaking anywhere lets a long id without spaces wrap; paint
// passes the same flags.
int wrappedHeight(const QFont& font, const QString& text, int width)
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(width, 20), 100000), Qt::TextWrapAnywhere | Qt::TextWordWrap, text).height();
}

// A row 200 wide leaves 200 - 24 - 18 - 8 = 150 for text. The mark's space is taken off even when
// the row is not selected, so selecting a model does not rewrap its text.
int textWidth(int width) { return width - 2 * kPadH - kMark - 8; }

} // namespace

// The price, when there is one, must stay the first item, because paint recognises it by index 0.
QList<QSize> capabilityItems(const OpenRouterModel& model)
{
    QList<QSize> items;
    const QString price = model.priceLabel();
    if (!price.isEmpty()) items.append(QFontMetrics(rowCaption()).size(0, price));
    const QFontMetrics chip(rowCaption2());
    // The added size is the capsule's padding around its centred label: 5 on each side, 2 above
    // and below.
    for (const QString& label : model.capabilityLabels()) items.append(chip.size(0, label) + QSize(10, 4));
    return items;
}

int height(const OpenRouterModel& model, int width)
{
    const int w = textWidth(width);
    int h = kPadV;
    // The 2 leaves room for the badge, which is drawn that much taller than its text, and is
    // counted for models without a badge too.
    h += QFontMetrics(rowCaption2()).height() + 2 + kLineGap;
    h += wrappedHeight(rowName(), model.display(), w) + kLineGap;
    h += wrappedHeight(rowId(), model.id, w);
    const int line = ModelChipFlow::arrange(capabilityItems(model), w, 5).height;
    // The gap belongs to the capability line, so a model with neither price nor labels gets no
    // empty space under its id.
    if (line > 0) h += kLineGap + line;
    return h + kPadV;
}

// The rectangle should be as high as height gives for its width; nothing here clips or shrinks the
// text to fit.
void paint(QPainter& p, const QRect& rect, const OpenRouterModel& model, Look look, const QWidget* colors)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (look.highlighted) {
        QColor wash = RedesignPalette::accent.resolve(colors);
        wash.setAlphaF(0.12);
        QPainterPath bg;
        // The inset of 1 above and below keeps the washes of neighbouring highlighted rows apart.
        bg.addRoundedRect(QRectF(rect).adjusted(2, 1, -2, -1), 9, 9);
        p.fillPath(bg, wash);
    }
    const QColor secondary = RedesignPalette::muted.resolve(colors);
    const QColor primary = RedesignPalette::text.resolve(colors);
    const int w = textWidth(rect.width());
    int y = rect.top() + kPadV;
    const int x = rect.left() + kPadH;

    // Provider line, with the badge.
    p.setFont(rowCaption2());
    p.setPen(secondary);
    const QString provider = model.providerLabel();
    const QFontMetrics small(rowCaption2());
    p.drawText(QRect(x, y, w, small.height()), Qt::AlignLeft | Qt::AlignVCenter, provider);
    // An unknown subscription state counts as none.
    if (model.subscription.value_or(false)) {
        const QFont badgeFont = DesignFont::system(10, QFont::DemiBold);
        const QFontMetrics bf(badgeFont);
        // Starts 6 after the provider text, or at the column's edge when that text is empty. The
        // extra 12 of width is 6 on each side of the centred words.
        const QRectF badge(x + small.horizontalAdvance(provider) + (provider.isEmpty() ? 0 : 6), y - 1,
                           bf.horizontalAdvance(SubscriptionBadge::text()) + 12, bf.height() + 2);
        QColor fill = RedesignPalette::accent.resolve(colors);
        fill.setAlphaF(0.15);
        QPainterPath path;
        path.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        p.fillPath(path, fill);
        p.setFont(badgeFont);
        p.setPen(RedesignPalette::accent.resolve(colors).darker(135));
        p.drawText(badge, Qt::AlignCenter, SubscriptionBadge::text());
    }
    y += small.height() + 2 + kLineGap;

    const int nameHeight = wrappedHeight(rowName(), model.display(), w);
    p.setFont(rowName());
    p.setPen(primary);
    p.drawText(QRect(x, y, w, nameHeight), Qt::AlignLeft | Qt::TextWordWrap | Qt::TextWrapAnywhere, model.display());
    y += nameHeight + kLineGap;
    const int idHeight = wrappedHeight(rowId(), model.id, w);
    p.setFont(rowId());
    p.setPen(secondary);
    p.drawText(QRect(x, y, w, idHeight), Qt::AlignLeft | Qt::TextWordWrap | Qt::TextWrapAnywhere, model.id);
    y += idHeight;

    const QList<QSize> items = capabilityItems(model);
    // Width and spacing must equal those used in height, or the chips may wrap into more lines
    // than the row has room for.
    const ModelChipFlow::Arrangement flow = ModelChipFlow::arrange(items, w, 5);
    if (flow.height > 0) {
        y += kLineGap;
        const QString price = model.priceLabel();
        const QStringList labels = model.capabilityLabels();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QRect box(QPoint(x + flow.positions.at(i).x(), y + flow.positions.at(i).y()),
                            QSize(std::min(items.at(i).width(), w), items.at(i).height()));
            const bool isPrice = !price.isEmpty() && i == 0;
            if (isPrice) {
                p.setFont(rowCaption());
                p.setPen(secondary);
                p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, price);
                continue;
            }
            QColor fill = secondary;
            fill.setAlphaF(0.14);
            QPainterPath capsule;
            capsule.addRoundedRect(QRectF(box), box.height() / 2.0, box.height() / 2.0);
            p.fillPath(capsule, fill);
            p.setFont(rowCaption2());
            p.setPen(secondary);
            // Items and labels are offset by one when a price is present: item 1 is then label 0,
            // while without a price item 0 is label 0.
            p.drawText(box, Qt::AlignCenter, labels.at(price.isEmpty() ? i : i - 1));
        }
    }
    // Drawn in the strip that textWidth keeps free at the right, level with the provider line.
    if (look.selected)
        SymbolIcon::paint(p, QRectF(rect.right() - kPadH - kMark, rect.top() + kPadV, kMark, kMark),
                          QStringLiteral("checkmark.circle.fill"), RedesignPalette::accent.resolve(colors));
    p.restore();
}

} // namespace tolvane::ModelPickerRow
