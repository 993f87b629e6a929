#include "TolvaneKit/views/sidepanel/RailRowList.h"

#include "TolvaneKit/views/sidepanel/RailRowDelegate.h"
#include "TolvaneKit/views/sidepanel/RailRowModel.h"

#include <QtCore/QEvent>
#include <QtGui/QResizeEvent>

namespace tolvane {

RailRowList::RailRowList(RailRowModel* model, const QString& objectName, QWidget* parent)
    : QListView(parent)
    , m_model(model)
{
    setObjectName(objectName);
    setAccessibleName(objectName);
    setModel(model);
    setItemDelegate(new RailRowDelegate(this));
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
    connect(model, &QAbstractItemModel::modelReset, this, &RailRowList::fitHeight);
    connect(model, &QAbstractItemModel::dataChanged, this, &RailRowList::fitHeight);
    fitHeight();
}

QRect RailRowList::rowRect(int index) const
{
    const QRect r = visualRect(m_model->index(index));
    return QRect(viewport()->mapTo(this, r.topLeft()), r.size());
}

QSize RailRowList::sizeHint() const
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, std::max(width(), 200), 0);
    int height = 0;
    for (int i = 0; i < m_model->rowCount(); ++i)
        height += itemDelegate()->sizeHint(option, m_model->index(i)).height();
    return QSize(200, height);
}

void RailRowList::fitHeight()
{
    const int h = sizeHint().height();
    if (h != height()) setFixedHeight(h);
    setVisible(m_model->rowCount() > 0);
    doItemsLayout();
}

bool RailRowList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Paint) ++m_paints;
    return QListView::viewportEvent(event);
}

void RailRowList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    if (event->oldSize().width() != event->size().width()) fitHeight();
}

} // namespace tolvane
