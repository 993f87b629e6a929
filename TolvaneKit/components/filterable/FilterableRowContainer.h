#pragma once
// How one row of a filterable list becomes a row on screen: clickable or plain,
// the keyboard highlight fill behind it, the hover fill of the hover look,
// spacing and insets, section titles and dividers. Rows are painted from their
// `FilterableRowContent` when they come into view; no widget is made per row.

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QStyledItemDelegate>

namespace tolvane {

struct FilterableRowContent;

class FilterableRowContainer final : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Options {
        /// Rows are buttons: a click picks an enabled row. (Row wrapped in a
        /// button and a pick action present.)
        bool clickable = true;
        bool usePlainRowButtonStyle = true;
        /// The hover look: an inset fill under the pointer; wins over the plain style.
        bool showsHoverHighlight = false;
        /// Gap between consecutive rows of the body.
        int rowSpacing = 0;
        /// Inset left and right of every row.
        int contentHorizontalPadding = 0;
        QFont sectionHeaderFont;
        QColor sectionHeaderColor;
        int sectionHeaderTopPadding = 12;
        /// Section titles in the plain look of a grouped list.
        bool plainSectionHeaders = false;
    };

    explicit FilterableRowContainer(Options options, QObject* parent = nullptr);

    const Options& options() const { return m_options; }

    /// A disabled row is never drawn highlighted.
    static bool effectiveHighlight(bool isHighlighted, bool isEnabled);
    /// 6 in the hover look of a clickable row, else 9.
    static qreal highlightRadius(bool clickable, bool showsHoverHighlight);
    static bool showsHoverFill(bool clickable, bool showsHoverHighlight, bool isEnabled, bool hovering, bool isPressed);

    /// Height of a row showing `content` at `width`.
    static int contentHeight(const FilterableRowContent& content, int width);
    /// Paints `content` into `rect`, in the appearance in which `widget` is drawn.
    static void paintContent(QPainter* painter, const QRect& rect, const FilterableRowContent& content, const QWidget* widget);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int topGap(const QModelIndex& index) const;

    Options m_options;
};

} // namespace tolvane
