#pragma once
// Paints the rows of a session rail list model (`SessionRailListModel`): each
// row through `SessionRailRowLayout`, with its glow behind it, inset by the
// glow's horizontal overflow so the glow stays inside the viewport. Layouts
// are cached per session key and reused while the row, the width and the
// shown time stay the same; only the rows asked for lately keep theirs, so
// searching through thousands of rows does not keep a layout of each.
//
// The hosting view keeps the `State` (rail width, time, motion, glows)
// current; presses on a row's controls come out as signals with the
// control's rectangle in the view's viewport.

#include "TolvaneKit/components/rail/SessionRailRowLayout.h"

#include <QtCore/QHash>
#include <QtWidgets/QStyledItemDelegate>

namespace tolvane {

class SessionRailRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// Draws the logo of a CLI (raw key) into a square.
    using LogoPainter = std::function<void(QPainter&, const QRectF&, const QString& cli, ColorScheme scheme)>;

    /// Horizontal overflow of the glow, and the row's inset inside the viewport.
    static constexpr double glowOverflow = 8;

    struct State {
        /// The published rail width; none lets each row's own width decide.
        std::optional<double> railWidth;
        QDateTime now;
        CompactSessionRailRowPainter::Motion motion;
        /// Glow opacity by session key (missing: none).
        QHash<QString, double> glows;
    };

    explicit SessionRailRowDelegate(QObject* parent = nullptr);

    void setLogoPainter(LogoPainter painter) { m_logo = std::move(painter); }
    void setMachineIconPainter(CompactSessionRailRowPainter::MachineIconPainter painter) { m_machineIcon = std::move(painter); }
    State& state() { return m_state; }
    const State& state() const { return m_state; }

    /// The geometry of the row at `index` laid out in `rect` (cached).
    const SessionRailRowLayout::Geometry& geometry(const QModelIndex& index, const QRectF& rect) const;
    /// The row's narrow verdict for an item rectangle width.
    bool isNarrow(double itemWidth) const;
    /// What moves in the row at `index` (viewport coordinates), each with the
    /// time between its frames.
    QList<CompactSessionRailRowPainter::Moving> moving(const QModelIndex& index, const QRectF& rect) const;
    /// The rectangles that move in the row at `index` (viewport coordinates).
    QList<QRectF> movingRects(const QModelIndex& index, const QRectF& rect) const;
    /// The control under `pos` (viewport coordinates), if any.
    const CompactSessionRailRowPainter::Piece* pieceAt(const QModelIndex& index, const QRectF& rect, const QPointF& pos) const;
    /// Layouts computed since construction (cache misses).
    int layoutCount() const { return m_layoutCount; }
    /// Layouts held now: those of the rows asked for last, at most twice the
    /// larger of `layoutKeep` and two per model row.
    qsizetype cachedLayoutCount() const { return m_cache.size(); }
    /// Layouts always kept by a prune (about two screens of rows).
    static constexpr qsizetype layoutKeep = 256;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    /// The row's content rectangle inside an item rectangle.
    static QRectF contentRect(const QRectF& itemRect);
    /// Plain text shown as an escaped rich-text tooltip.
    static QString escapedTip(const QString& text);

Q_SIGNALS:
    void restartNowRequested(const QString& key);
    void resumeRequested(const QString& key);
    void updateMarkPressed(const QString& key, const QRect& anchor);
    void handoffMarkPressed(const QString& key, const QRect& anchor);

protected:
    /// The row at `index` as its model holds it, when the model lends it
    /// without a copy; none (the default) reads it through `RowRole`. A
    /// layout pass and every animation frame read each row, so a model of
    /// large rows lends them.
    virtual const CompactSessionRailRow* lentRow(const QModelIndex& index) const;
    /// The row at `index`: the lent one, else `scratch` filled from `RowRole`.
    const CompactSessionRailRow& rowAt(const QModelIndex& index, CompactSessionRailRow& scratch) const;

private:
    struct Cached {
        CompactSessionRailRow row;
        double width = 0;
        bool narrow = false;
        QString shownTime;
        SessionRailRowLayout::Geometry geometry;
        /// The time `shownTime` was worked out for.
        QDateTime shownAt;
        /// `m_uses` when it was last asked for.
        quint64 lastUsed = 0;
    };
    /// Lets go of the layouts asked for least lately once there are twice
    /// `keep`, keeping the `keep` newest.
    void pruneLayouts(qsizetype keep) const;
    LogoPainter m_logo;
    CompactSessionRailRowPainter::MachineIconPainter m_machineIcon;
    State m_state;
    mutable QHash<QString, Cached> m_cache;
    mutable int m_layoutCount = 0;
    mutable quint64 m_uses = 0;
    /// Width used for size hints when the option carries none.
    mutable double m_lastWidth = 0;
};

} // namespace tolvane
