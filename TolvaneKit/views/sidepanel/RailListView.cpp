/*
 * Keeps a list exactly as tall as the sum of its delegate's row heights, so that the area around
 * it does the scrolling. Model changes, delegate size changes and width changes all end in
 * fitHeight, which measures through sizeHint, fixes the height and lays the rows out again. The
 * constructor calls it once as well, because the model may already hold rows.
 */
#include "TolvaneKit/views/sidepanel/RailListView.h"

#include <QtCore/QEvent>
#include <QtGui/QResizeEvent>

namespace tolvane {

RailListView::RailListView(QAbstractItemModel* model, QAbstractItemDelegate* delegate, const QString& objectName,
                           QWidget* parent)
    : QListView(parent)
{
    setObjectName(objectName);
    setAccessibleName(objectName);
    setModel(model);
    // setItemDelegate takes no ownership, so this parent is what deletes the delegate with the
    // list.
    delegate->setParent(this);
    setItemDelegate(delegate);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(false);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { Q_EMIT rowActivated(index.row()); });
    connect(this, &QListView::activated, this, [this](const QModelIndex& index) { Q_EMIT rowActivated(index.row()); });
    connect(delegate, &QAbstractItemDelegate::sizeHintChanged, this, &RailListView::fitHeight);
    connect(model, &QAbstractItemModel::modelReset, this, &RailListView::fitHeight);
    connect(model, &QAbstractItemModel::dataChanged, this, &RailListView::fitHeight);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RailListView::fitHeight);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RailListView::fitHeight);
    fitHeight();
}

QRect RailListView::rowRect(int index) const
{
    const QRect r = visualRect(model()->index(index, 0));
    // visualRect answers in viewport coordinates; the mapping turns them into the widget's own.
    return QRect(viewport()->mapTo(this, r.topLeft()), r.size());
}

QSize RailListView::sizeHint() const
{
    QStyleOptionViewItem option;
    // Row heights depend on the width at which the text wraps. A list still narrower than 200 is
    // measured as if it were 200 wide.
    option.rect = QRect(0, 0, std::max(width(), 200), 0);
    int height = 0;
    const int rows = model()->rowCount();
    for (int i = 0; i < rows; ++i) height += itemDelegate()->sizeHint(option, model()->index(i, 0)).height();
    return QSize(200, height);
}

void RailListView::fitHeight()
{
    const int h = sizeHint().height();
    if (h != height()) setFixedHeight(h);
    setVisible(model()->rowCount() > 0);
    doItemsLayout();
}

bool RailListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Paint) ++m_paints;
    return QListView::viewportEvent(event);
}

void RailListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // fitHeight changes the height and so leads back here; testing the width alone ends that loop.
    if (event->oldSize().width() != event->size().width()) fitHeight();
}

} // namespace tolvane
