#pragma once
// Paints the organised rail list: session rows through the rail row delegate
// (with the selected card behind the open or hovered row, the workers
// disclosure of a main session with workers under it, the access buttons of
// a live row in a machine section at the trailing end of its second line,
// and the row's red status line at the bottom), and the header, error, empty, block, group and
// narrowing lines itself. Server texts are painted as plain text.

#include "TolvaneKit/components/rail/SessionRailRowDelegate.h"
#include "TolvaneKit/components/rail/SessionWorkersDisclosurePainter.h"
#include "TolvaneMac/sessionactions/MacSessionAccessButtons.h"

#include <QtCore/QPointer>

namespace tolvane {

class MacSessionOrganizerDelegate : public SessionRailRowDelegate {
    Q_OBJECT
public:
    static constexpr int statusLineHeight = 16;
    /// Space under a workers disclosure, inside the row's card.
    static constexpr int workersBottomPadding = 6;

    explicit MacSessionOrganizerDelegate(QObject* parent = nullptr);

    /// The key of the row under the pointer (its card is highlighted).
    void setHoveredKey(const QString& key) { m_hovered = key; }
    const QString& hoveredKey() const { return m_hovered; }

    /// The status line's rectangle inside a row's item rectangle (empty without one).
    static QRectF statusRect(const QModelIndex& index, const QRectF& itemRect);

    /// The state of the rows' workers disclosures (none: every one closed).
    void setWorkers(const SessionWorkersDisclosureController* workers) { m_workers = workers; }
    /// What the workers disclosure of the row at `index` draws; none for a row without one.
    std::optional<SessionWorkersDisclosurePainter::Input> workersInput(const QModelIndex& index) const;
    /// The workers disclosure's rectangle inside a row's item rectangle; none without one.
    std::optional<QRectF> workersRect(const QModelIndex& index, const QRectF& itemRect) const;
    /// The access buttons of the row at `index`; none for a row without them.
    static std::optional<MacSessionAccessButtons> accessButtons(const QModelIndex& index);
    /// Where the row's access buttons sit inside its item rectangle: the
    /// trailing end of its second line, under the menu column; none without them.
    std::optional<QRectF> accessRect(const QModelIndex& index, const QRectF& itemRect) const;
    /// Whether the item at `index` is a session row.
    static bool isRow(const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    /// A session row of a `MacSessionOrganizerModel`, lent from its item.
    const CompactSessionRailRow* lentRow(const QModelIndex& index) const override;

private:
    void paintItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QString m_hovered;
    QPointer<const SessionWorkersDisclosureController> m_workers;
};

} // namespace tolvane
