/*
 * Draws the picker's list rows with plain painter calls, without a widget for each row. The view
 * asks sizeHint for a height, taken from the kind role alone, and then calls paint, which sends
 * model rows to paintModel and the rest to paintHeader. Both helpers fetch the full row from
 * SessionModelListModel and lay it out inside option.rect. The embedded flag given at construction
 * picks fonts, padding and heights throughout, so one instance serves one look. starRect is used
 * by the painting and can serve hit testing, which keeps the two in step.
 */
#include "TolvaneKit/views/sessionmodels/SessionModelRowDelegate.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/design/TitleSheetType.h"
#include "TolvaneKit/views/sessionmodels/SessionModelListModel.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

namespace {

using PickerRow = SessionModelPickerContent::Row;

// The given alpha multiplies the colour's own alpha instead of replacing it: a colour at 0.5 with
// alpha 0.15 ends at 0.075. Resolving against option.widget yields the colour for the view being
// painted.
QColor rowDelegateColor(const DynamicColor& color, const QStyleOptionViewItem& option, double alpha = 1.0)
{
    QColor c = color.resolve(option.widget);
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}

/// Draws a capsule with `text` and returns its width.
int rowDelegatePill(QPainter* p, int x, int centerY, const QString& text, const QFont& font, const QColor& fill,
                    const QColor& ink, int padX, int padY)
{
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(text) + 2 * padX;
    const int h = fm.height() + 2 * padY;
    // Centred on centerY, with a corner radius of half the height, so the ends are full half
    // circles.
    const QRectF box(x, centerY - h / 2.0, w, h);
    QPainterPath path;
    path.addRoundedRect(box, h / 2.0, h / 2.0);
    p->fillPath(path, fill);
    p->setFont(font);
    p->setPen(ink);
    p->drawText(box, Qt::AlignCenter, text);
    return w;
}

// Must use the same formula as rowDelegatePill: paintModel reserves room with this width before it
// draws, and a difference would push the pills into the trailing items.
int rowDelegatePillWidth(const QString& text, const QFont& font, int padX)
{
    return QFontMetrics(font).horizontalAdvance(text) + 2 * padX;
}

} // namespace

SessionModelRowDelegate::SessionModelRowDelegate(bool embedded, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_embedded(embedded)
{
}

int SessionModelRowDelegate::heightOf(int kind) const
{
    switch (PickerRow::Kind(kind)) {
    case PickerRow::Kind::sectionTitle: return m_embedded ? 30 : 34;
    case PickerRow::Kind::favoritesHeader:
    case PickerRow::Kind::disclosure: return m_embedded ? TitleSheetType::rowHeight : 40;
    case PickerRow::Kind::model: return m_embedded ? 48 : 54;
    case PickerRow::Kind::noMatches: return 64;
    }
    // Reached only for a number that matches no kind, since the cast from int does not check its
    // value.
    return 44;
}

QSize SessionModelRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Only the height carries information; the painting takes its width from option.rect, not from
    // this 200.
    return QSize(200, heightOf(index.data(SessionModelListModel::KindRole).toInt()));
}

QRect SessionModelRowDelegate::starRect(const QRect& row) const
{
    const int pad = m_embedded ? TitleSheetType::rowPadding : 16;
    // QRect::right() is left + width - 1, hence the + 1. For a sheet row at 0,0 of 300 x 54, right
    // is 299 and x is 299 - 16 - 36 + 1 = 248, so the star covers 248 to 283 and 16 pixels stay
    // free. Vertically, 26 - 18 = 8 puts it at 8 to 43.
    return QRect(row.right() - pad - 36 + 1, row.center().y() - 18, 36, 36);
}

void SessionModelRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The helpers change pen and font freely and may return early; saving and restoring here keeps
    // the painter balanced on each of those paths.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (PickerRow::Kind(index.data(SessionModelListModel::KindRole).toInt()) == PickerRow::Kind::model)
        paintModel(p, option, index);
    else
        paintHeader(p, option, index);
    p->restore();
}

void SessionModelRowDelegate::paintHeader(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // An index from another model class, such as a proxy, makes the cast null and the row stays
    // blank. sizeHint does not need the cast, as it reads only the role.
    const auto* model = qobject_cast<const SessionModelListModel*>(index.model());
    const PickerRow* row = model ? model->rowAt(index.row()) : nullptr;
    if (!row) return;
    const QRect r = option.rect;
    const int pad = m_embedded ? TitleSheetType::rowPadding : 16;
    switch (row->kind) {
    case PickerRow::Kind::sectionTitle: {
        QFont font = m_embedded ? TitleSheetType::header() : DesignFont::system(11, QFont::DemiBold);
        p->setFont(font);
        p->setPen(rowDelegateColor(RedesignPalette::muted, option));
        p->drawText(r.adjusted(pad, 0, -pad, -2), Qt::AlignLeft | Qt::AlignBottom, row->title.toUpper());
        break;
    }
    case PickerRow::Kind::favoritesHeader:
    case PickerRow::Kind::disclosure: {
        QFont titleFont = m_embedded ? TitleSheetType::row() : DesignFont::system(13, QFont::DemiBold);
        p->setFont(titleFont);
        p->setPen(rowDelegateColor(RedesignPalette::text, option));
        const QFontMetrics fm(titleFont);
        const int titleWidth = fm.horizontalAdvance(row->title);
        // The title gets a box of its measured width plus one pixel of slack, because the count
        // that follows is placed from that same width.
        p->drawText(QRect(r.left() + pad, r.top(), titleWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, row->title);
        p->setFont(m_embedded ? TitleSheetType::secondary() : DesignFont::system(11));
        p->setPen(rowDelegateColor(RedesignPalette::muted, option));
        p->drawText(QRect(r.left() + pad + titleWidth + 6, r.top(), 80, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    QString::number(row->count));
        const QRectF chevron(r.right() - pad - 12, r.center().y() - 6, 12, 12);
        SymbolIcon::paint(*p, chevron, row->open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                          rowDelegateColor(RedesignPalette::muted, option));
        break;
    }
    case PickerRow::Kind::noMatches: {
        p->setFont(TitleSheetType::small());
        p->setPen(rowDelegateColor(RedesignPalette::muted, option));
        // The row is split at half its height: at 64 pixels the message is centred in 8 to 32 and
        // the "Clear filter" line in 32 to 58. The second line is only drawn here; it is no button
        // of its own.
        p->drawText(r.adjusted(pad, 8, -pad, -r.height() / 2), Qt::AlignCenter, row->title);
        p->setPen(rowDelegateColor(RedesignPalette::accent, option));
        p->drawText(r.adjusted(pad, r.height() / 2, -pad, -6), Qt::AlignCenter, QStringLiteral("Clear filter"));
        break;
    }
    // Listed to keep the switch complete; paint hands model rows to paintModel.
    case PickerRow::Kind::model: break;
    }
}

void SessionModelRowDelegate::paintModel(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const SessionModelListModel*>(index.model());
    const PickerRow* row = model ? model->rowAt(index.row()) : nullptr;
    if (!row) return;
    const QRect r = option.rect;
    const int pad = m_embedded ? TitleSheetType::rowPadding : 16;
    if (row->highlighted) {
        QPainterPath path;
        path.addRoundedRect(QRectF(r).adjusted(4, 1, -4, -1), 9, 9);
        p->fillPath(path, rowDelegateColor(RedesignPalette::accent, option, 0.12));
    }
    // Dims the name and id only. The star, the current mark and the pills keep their full colours
    // when rows are disabled.
    const double ink = m_rowsEnabled ? 1.0 : 0.45;

    // Trailing items, right to left: the star, the current mark.
    const QRect star = starRect(r);
    SymbolIcon::paint(*p, QRectF(star).adjusted(9, 9, -9, -9), row->favorite ? QStringLiteral("star.fill") : QStringLiteral("star"),
                      row->favorite ? QColor(0xF2, 0xB8, 0x1C) : rowDelegateColor(RedesignPalette::muted, option));
    // From here on, right is the edge the name and pills may reach. It moves left as trailing
    // items are placed, so the star has to come before the mark.
    int right = star.left() - 4;
    if (row->current) {
        const QRectF mark(right - 18, r.center().y() - 9, 18, 18);
        SymbolIcon::paint(*p, mark, m_embedded ? QStringLiteral("checkmark") : QStringLiteral("checkmark.circle.fill"),
                          rowDelegateColor(RedesignPalette::accent, option));
        // 18 pixels for the mark and 8 as a gap. In the 300 wide sheet row right goes from 244 to
        // 218.
        right -= 26;
    }

    const QFont pillFont = m_embedded ? TitleSheetType::header() : DesignFont::system(10);
    QFont badgeFont = DesignFont::system(10, QFont::DemiBold);
    const bool badge = row->option.subscription.value_or(false);
    const QString tier = row->option.tier.value_or(QString());
    // Room for the pills is set aside before the name is cut, so a long name gives way to them.
    // Each pill counts 8 pixels more for the gap before it.
    int extras = 0;
    if (badge) extras += rowDelegatePillWidth(QStringLiteral("Subscription"), badgeFont, 6) + 8;
    if (!tier.isEmpty()) extras += rowDelegatePillWidth(tier, pillFont, 6) + 8;

    const QFont nameFont = m_embedded ? TitleSheetType::row() : DesignFont::system(13);
    const QFont idFont = m_embedded ? TitleSheetType::secondary() : DesignFont::monospaced(11);
    const QFontMetrics nameMetrics(nameFont);
    const int left = r.left() + pad;
    // With right at 218, left at 16 and one pill of 70 + 8, the name gets 218 - 16 - 78 = 124
    // pixels. A narrow row still leaves it 40.
    const int available = qMax(40, right - left - extras);
    const QString name = nameMetrics.elidedText(row->option.label, Qt::ElideRight, available);
    const int nameWidth = nameMetrics.horizontalAdvance(name);
    // Centres the two lines and their 2 pixel gap as one block: in a 54 high row with lines of 16
    // and 14, top is (54 - 16 - 14 - 2) / 2 = 11.
    const int top = r.top() + (r.height() - nameMetrics.height() - QFontMetrics(idFont).height() - 2) / 2;
    QColor textColor = rowDelegateColor(RedesignPalette::text, option, ink);
    p->setFont(nameFont);
    p->setPen(textColor);
    p->drawText(QRect(left, top, available, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    p->setFont(idFont);
    p->setPen(rowDelegateColor(RedesignPalette::muted, option, ink));
    // The pills stand on the name's line only, so the id may also use their room. It is cut in the
    // middle to keep both its start and its end readable.
    p->drawText(QRect(left, top + nameMetrics.height() + 2, available + extras, QFontMetrics(idFont).height()),
                Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(idFont).elidedText(row->option.id, Qt::ElideMiddle, available + extras));

    // Pills follow the name as drawn, not the end of its box, so a short name has them close by.
    // As the drawn name fits in available, they end at left + nameWidth + extras at most, which is
    // within right unless the 40 pixel minimum applied.
    int x = left + nameWidth + 8;
    const int pillCenter = top + nameMetrics.height() / 2;
    if (badge)
        x += rowDelegatePill(p, x, pillCenter, QStringLiteral("Subscription"), badgeFont,
                             rowDelegateColor(RedesignPalette::accent, option, 0.15),
                             rowDelegateColor(RedesignPalette::accent, option), 6, 1) + 8;
    if (!tier.isEmpty())
        rowDelegatePill(p, x, pillCenter, tier, pillFont, rowDelegateColor(RedesignPalette::muted, option, 0.15),
                        rowDelegateColor(RedesignPalette::muted, option), 6, 2);
}

} // namespace tolvane
