/*
 * Draws rail rows and answers size, hover and press questions about them from one cached geometry
 * per session key. Geometry is laid out at the origin, so painting translates the painter to the
 * content's corner, while hit tests and moving rectangles shift by that corner plus the text's
 * offset. Size hints skip the cache and ask for a height alone. Time, rail width, motion and glows
 * are read from the shared state at each call, so the host must set them before it asks for a
 * repaint or a layout.
 */
#include "TolvaneKit/components/rail/SessionRailRowDelegate.h"

#include "TolvaneKit/components/rail/ResumeBadge.h"
#include "TolvaneKit/components/rail/SessionRowGlowPainter.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"
#include "TolvaneKit/models/rail/SessionRailListModel.h"
#include "TolvaneKit/models/rail/SessionRailRowMetrics.h"
#include "TolvaneKit/models/rail/SessionRowGlow.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <vector>

namespace tolvane {

SessionRailRowDelegate::SessionRailRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QRectF SessionRailRowDelegate::contentRect(const QRectF& itemRect)
{
    return itemRect.adjusted(glowOverflow, 0, -glowOverflow, 0);
}

// Escapes first and adds the line breaks afterwards, since the other order would escape the break
// tags as well. Empty text stays empty, without the wrapping tags, and an empty tooltip text hides
// the tooltip.
QString SessionRailRowDelegate::escapedTip(const QString& text)
{
    if (text.isEmpty()) return {};
    return QStringLiteral("<qt>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
        + QStringLiteral("</qt>");
}

bool SessionRailRowDelegate::isNarrow(double itemWidth) const
{
    return SessionRailRowMetrics::rowIsNarrow(std::nullopt, m_state.railWidth,
                                              itemWidth > 0 ? itemWidth - 2 * glowOverflow
                                                            : SessionRailRowMetrics::unmeasuredRowWidth);
}

const CompactSessionRailRow* SessionRailRowDelegate::lentRow(const QModelIndex&) const
{
    return nullptr;
}

// The result refers either to the model's own row or to `scratch`, so `scratch` must live as long
// as the reference is used, and a lent row must not be held across a change of the model.
const CompactSessionRailRow& SessionRailRowDelegate::rowAt(const QModelIndex& index, CompactSessionRailRow& scratch) const
{
    if (const CompactSessionRailRow* lent = lentRow(index)) return *lent;
    scratch = index.data(SessionRailListModel::RowRole).value<CompactSessionRailRow>();
    return scratch;
}

// Looks the row up by key and lays it out again only when the row, the content width, the narrow
// verdict or the shown time differs. The reference points into the cache: a later call for another
// row may insert or prune and leave it dangling, so copy whatever has to outlast that.
const SessionRailRowLayout::Geometry& SessionRailRowDelegate::geometry(const QModelIndex& index, const QRectF& rect) const
{
    const QString key = index.data(SessionRailListModel::KeyRole).toString();
    CompactSessionRailRow scratch;
    const CompactSessionRailRow& row = rowAt(index, scratch);
    const QRectF content = contentRect(rect);
    const bool narrow = isNarrow(rect.width());
    auto it = m_cache.find(key);
    // The shown time is worked out once per row and time (a layout asks every row).
    const bool sameRow = it != m_cache.end() && it->row == row;
    // When only the clock has moved, the text is worked out again, but the layout stays as long as
    // the text reads the same.
    const QString shown = sameRow && it->shownAt == m_state.now ? it->shownTime : row.shownRelativeTime(m_state.now);
    if (!sameRow || it->width != content.width() || it->narrow != narrow || it->shownTime != shown) {
        // Only a new key makes the cache grow; a stale entry is overwritten in place and needs no
        // pruning. For a model of 1000 rows `keep` is 2000, so nothing is dropped below 4000
        // entries.
        if (it == m_cache.end()) {
            // A layout pass asks every row of the model once.
            pruneLayouts(std::max(layoutKeep, 2 * qsizetype(index.model() ? index.model()->rowCount() : 0)));
        }
        Cached c{row, content.width(), narrow, shown,
                 SessionRailRowLayout::layout(row, QRectF(0, 0, content.width(), 0), narrow, m_state.now, shown),
                 m_state.now};
        ++m_layoutCount;
        it = m_cache.insert(key, std::move(c));
    }
    it->shownAt = m_state.now;
    it->lastUsed = ++m_uses;
    // Geometry is cached at the origin; callers translate by the content's top-left.
    return it->geometry;
}

// Finds the cut by partial ordering instead of a full sort. With `keep` at 256 and 512 entries
// used as numbers 1 to 512, the cut falls on 257, and entries 1 to 256 go. The early return
// ensures that `keep` entries exist, and `keep` must be at least 1 for the cut to point at an
// element; `layoutKeep` sees to that.
void SessionRailRowDelegate::pruneLayouts(qsizetype keep) const
{
    // Called before a layout is added: at most twice `keep` are ever held.
    if (m_cache.size() < 2 * keep) return;
    // Each use has its own number, so the newest `keep` are those from the cut on.
    std::vector<quint64> uses;
    uses.reserve(size_t(m_cache.size()));
    for (const Cached& c : std::as_const(m_cache)) uses.push_back(c.lastUsed);
    const auto cut = uses.end() - keep;
    std::nth_element(uses.begin(), cut, uses.end());
    const quint64 oldestKept = *cut;
    m_cache.removeIf([oldestKept](const QHash<QString, Cached>::iterator& it) { return it->lastUsed < oldestKept; });
}

void SessionRailRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRectF item = option.rect;
    // Remembered for `sizeHint`, which may be asked without any usable width.
    m_lastWidth = item.width();
    const SessionRailRowLayout::Geometry& g = geometry(index, item);
    CompactSessionRailRow scratch;
    const CompactSessionRailRow& row = rowAt(index, scratch);
    const QString key = index.data(SessionRailListModel::KeyRole).toString();
    const QString cli = index.data(SessionRailListModel::CLIRole).toString();
    const ColorScheme scheme = Appearance::of(option.widget);
    const QRectF content = contentRect(item);
    painter->save();
    const double glow = m_state.glows.value(key, 0);
    if (glow > 0) {
        // The glow is painted before the translation, so its rectangle is in viewport coordinates.
        // The overflow comes off both ends of the row: with an overflow of 4, a 60-high row glows
        // around a rectangle 52 high that starts 4 down.
        const QRectF rowRect(content.left(), content.top() + SessionRowGlowMetrics::verticalOverflow, content.width(),
                             g.row.height() - 2 * SessionRowGlowMetrics::verticalOverflow);
        SessionRowGlowPainter::paint(*painter, rowRect, glowOverflow, glow, m_state.motion.reduceMotion);
    }
    painter->translate(content.topLeft());
    LogoPainter logo = m_logo;
    SessionRailRowLayout::paint(
        *painter, g, row, scheme, m_state.motion,
        [&logo, &cli, scheme](QPainter& p, const QRectF& r) {
            if (logo) logo(p, r, cli, scheme);
        },
        m_machineIcon);
    painter->restore();
}

// Tries the option's width, then the viewport's or widget's, then the last painted width, then the
// unmeasured default. Content width and narrow verdict are derived as in `geometry`, because a
// different input here would reserve a height the painted row does not have. The height is rounded
// up so that a fraction of a pixel is not cut off.
QSize SessionRailRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    double width = option.rect.width();
    if (width <= 0 && option.widget) {
        if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) width = view->viewport()->width();
        else width = option.widget->width();
    }
    if (width <= 0) width = m_lastWidth > 0 ? m_lastWidth : SessionRailRowMetrics::unmeasuredRowWidth;
    // A layout pass asks every row of the model: the height alone, without
    // shaping the row's texts; rows are laid out when they are drawn.
    // Room for the glow's vertical overflow is inside the row's own padding.
    CompactSessionRailRow scratch;
    const CompactSessionRailRow& row = rowAt(index, scratch);
    const double content = contentRect(QRectF(0, 0, width, 0)).width();
    return QSize(int(width), int(std::ceil(SessionRailRowLayout::height(row, content, isNarrow(width)))));
}

// Shifts text-relative rectangles into the viewport and widens them by one on each side. With the
// item at x 0 and the text 40 into the content, a piece at x 10 lands at 8 + 40 + 10 = 58 and is
// reported from 57.
QList<CompactSessionRailRowPainter::Moving> SessionRailRowDelegate::moving(const QModelIndex& index, const QRectF& rect) const
{
    if (!m_state.motion.active) return {};
    const SessionRailRowLayout::Geometry& g = geometry(index, rect);
    CompactSessionRailRow scratch;
    const CompactSessionRailRow& row = rowAt(index, scratch);
    const QPointF at = contentRect(rect).topLeft() + g.text.topLeft();
    QList<CompactSessionRailRowPainter::Moving> out = CompactSessionRailRowPainter::moving(row, g.compact, m_state.motion);
    for (CompactSessionRailRowPainter::Moving& m : out) m.rect = m.rect.translated(at).adjusted(-1, -1, 1, 1);
    return out;
}

QList<QRectF> SessionRailRowDelegate::movingRects(const QModelIndex& index, const QRectF& rect) const
{
    QList<QRectF> out;
    for (const CompactSessionRailRowPainter::Moving& m : moving(index, rect)) out.append(m.rect);
    return out;
}

// The piece returned lives in the cached geometry, so it is valid only as long as the reference
// `geometry` hands out.
const CompactSessionRailRowPainter::Piece* SessionRailRowDelegate::pieceAt(const QModelIndex& index, const QRectF& rect,
                                                                           const QPointF& pos) const
{
    const SessionRailRowLayout::Geometry& g = geometry(index, rect);
    const QPointF at = contentRect(rect).topLeft() + g.text.topLeft();
    return CompactSessionRailRowPainter::hitTest(g.compact, pos - at);
}

// Acts on the release of the left button and reports the event as handled only when a signal went
// out. Pieces that are mere marks, such as the attached mark, reach the default case and return
// false, as does a release outside any piece.
bool SessionRailRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                         const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease) return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const CompactSessionRailRowPainter::Piece* piece = pieceAt(index, option.rect, mouse->position());
    if (!piece) return false;
    const SessionRailRowLayout::Geometry& g = geometry(index, option.rect);
    const QPointF at = contentRect(option.rect).topLeft() + g.text.topLeft();
    const QRect anchor = piece->rect.translated(at).toAlignedRect();
    const QString key = index.data(SessionRailListModel::KeyRole).toString();
    using Kind = CompactSessionRailRowPainter::Kind;
    switch (piece->kind) {
    case Kind::restartNowButton: Q_EMIT restartNowRequested(key); return true;
    case Kind::resumeButton: Q_EMIT resumeRequested(key); return true;
    case Kind::updateMark: Q_EMIT updateMarkPressed(key, anchor); return true;
    case Kind::handoffMark: Q_EMIT handoffMarkPressed(key, anchor); return true;
    default: return false;
    }
}

// Looks for a tip under the pointer in text coordinates and falls back to the row's own hover help
// when no piece gives one. The loop does not stop at the first hit, so where pieces with tips
// overlap, the later one wins.
bool SessionRailRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    if (!event || !view || event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    CompactSessionRailRow scratch;
    const CompactSessionRailRow& row = rowAt(index, scratch);
    const SessionRailRowLayout::Geometry& g = geometry(index, option.rect);
    const QPointF at = contentRect(option.rect).topLeft() + g.text.topLeft();
    const QPointF local = QPointF(event->pos()) - at;
    QString tip;
    using Kind = CompactSessionRailRowPainter::Kind;
    for (const auto& p : g.compact.pieces) {
        if (!p.rect.contains(local)) continue;
        if (p.kind == Kind::updateMark && row.continuity) tip = ContinuityRowPresentation::updateDetail(*row.continuity);
        else if (p.kind == Kind::handoffMark) tip = row.handoffHelp();
        else if (p.kind == Kind::attachedMark) tip = QStringLiteral("Attached in a terminal");
        else if (p.kind == Kind::resumeBadge) tip = ResumeBadge{row.resumeOnRestart}.help();
    }
    if (tip.isEmpty()) tip = row.hoverHelp();
    QToolTip::showText(event->globalPos(), escapedTip(tip), view->viewport());
    return true;
}

} // namespace tolvane
