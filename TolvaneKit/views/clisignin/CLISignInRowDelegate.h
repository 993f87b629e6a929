#pragma once
// Paints the items of `CLISignInRowModel`: a machine header (name, and its
// note in the muted colour), a CLI row (badge, label, "Version …", the state
// line in its tone at most two lines, and on the trailing side the update
// pill, "Sign in" / "Sign in again" and the "…" menu) and the blank under the
// open row that its card widget covers. A disconnected machine is drawn at
// 0.65 opacity. With `panels` each machine sits in a rounded panel. Clicks
// on a pill or the menu are reported with `partClicked`; the same geometry
// serves painting and hit testing. Wrapped text heights are cached per text
// and width.

#include "TolvaneKit/models/CLIKind.h"

#include <QtCore/QHash>
#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>

namespace tolvane {

class CLISignInRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Part { none, update, action, menu };

    static constexpr int badgeSize = 28;
    static constexpr int menuWidth = 32;
    static constexpr int menuHeight = 36;
    static constexpr int groupGap = 14;

    /// `brand` gives a CLI kind's brand colour for its badge.
    explicit CLISignInRowDelegate(std::function<QColor(const CLIKind&)> brand, bool panels, QObject* parent = nullptr);

    bool panels() const { return m_panels; }

    /// The item's content inside `itemRect` (without the gap above a machine
    /// and the panel's insets); the open row's card fills it less 2 above and below.
    QRect contentRect(const QRect& itemRect, const QModelIndex& index) const { return content(itemRect, index); }
    static constexpr int cardPad = 2;

    /// Where `part` of the item at `index` lies when the item fills `itemRect`
    /// in a view whose font is `font`; empty when the item has no such part.
    QRect partRect(const QRect& itemRect, const QModelIndex& index, Part part, const QFont& font) const;
    /// The part under `point`, if any.
    Part partAt(const QRect& itemRect, const QModelIndex& index, const QPoint& point, const QFont& font) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

Q_SIGNALS:
    void partClicked(const QModelIndex& index, CLISignInRowDelegate::Part part, const QRect& partRect);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;

private:
    struct Fonts {
        QFont name, label, small, pill, pillProminent, menu;
    };
    static Fonts fontsFor(const QFont& base);
    QRect content(const QRect& itemRect, const QModelIndex& index) const;
    int wrappedHeight(const QString& text, const QFont& font, int width, int maxLines) const;
    int textWidth(const QRect& itemRect, const QModelIndex& index, const QFont& font) const;

    std::function<QColor(const CLIKind&)> m_brand;
    bool m_panels;
    mutable QHash<QString, int> m_heights;
};

} // namespace tolvane
