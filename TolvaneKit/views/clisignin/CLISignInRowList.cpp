/*
 * Shows the CLI rows and keeps one real widget, the card, lined up with the model's card item.
 * Sizes travel in a circle: the card is measured for the list's width, its height goes into the
 * model, the model's dataChanged lays the items out again, and the new geometry moves the card.
 * The circle ends because the model ignores an unchanged height and the list an unchanged total.
 * Clicks and key presses both leave through partTriggered with a global rectangle.
 */
#include "TolvaneKit/views/clisignin/CLISignInRowList.h"

#include "TolvaneKit/views/clisignin/CLISignInRowModel.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QScrollBar>

namespace tolvane {

CLISignInRowList::CLISignInRowList(CLISignInRowModel* model, CLISignInRowDelegate* delegate, bool scrolls, QWidget* parent)
    : QListView(parent), m_model(model), m_delegate(delegate), m_scrolls(scrolls)
{
    setObjectName(QStringLiteral("cli-list-rows"));
    setAccessibleName(QStringLiteral("CLIs on each machine"));
    setModel(model);
    setItemDelegate(delegate);
    // setItemDelegate does not take ownership, so the list becomes the delegate's parent and
    // deletes it with itself.
    delegate->setParent(this);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    if (!scrolls) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        // A scrolling list under the updates card still shows a few machines' rows.
        setMinimumHeight(240);
    }
    connect(delegate, &CLISignInRowDelegate::partClicked, this, [this](const QModelIndex& index, CLISignInRowDelegate::Part part, const QRect& rect) {
        Q_EMIT partTriggered(index, part, QRect(viewport()->mapToGlobal(rect.topLeft()), rect.size()));
    });
    // Connected after setModel, so the view's own reset handling has already run when the new
    // heights are read here.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        measureCard();
        fitHeight();
    });
}

void CLISignInRowList::setCard(QWidget* card)
{
    if (m_card == card) return;
    // The old card loses its filter but is neither hidden nor deleted here; that stays with the
    // caller.
    if (m_card) m_card->removeEventFilter(this);
    m_card = card;
    if (m_card) {
        m_card->setParent(viewport());
        m_card->installEventFilter(this);
    }
    measureCard();
    placeCard();
}

QRect CLISignInRowList::partRect(const QModelIndex& index, CLISignInRowDelegate::Part part) const
{
    return m_delegate->partRect(visualRect(index), index, part, font());
}

void CLISignInRowList::measureCard()
{
    const QModelIndex cardIndex = m_model->cardIndex();
    if (!m_card || !cardIndex.isValid()) return;
    // Just the width of the result is used, so the 1000 is a throwaway height.
    const int width = m_delegate->contentRect(QRect(0, 0, viewport()->width(), 1000), cardIndex).width();
    const int height = m_card->hasHeightForWidth() ? m_card->heightForWidth(width) : m_card->sizeHint().height();
    m_model->setCardHeight(qMax(height, m_card->minimumSizeHint().height()));
}

void CLISignInRowList::placeCard()
{
    if (!m_card) return;
    const QModelIndex cardIndex = m_model->cardIndex();
    if (!cardIndex.isValid()) {
        m_card->hide();
        return;
    }
    const QRect item = visualRect(cardIndex);
    const QRect box = m_delegate->contentRect(item, cardIndex).adjusted(0, CLISignInRowDelegate::cardPad, 0, -CLISignInRowDelegate::cardPad);
    m_card->setGeometry(box);
    m_card->show();
}

void CLISignInRowList::fitHeight()
{
    // A scrolling list keeps the height its layout gives it; otherwise the item heights are added
    // up, so items of 40, 60 and 200 without a frame fix the list at 300.
    if (m_scrolls) return;
    int height = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) height += sizeHintForIndex(m_model->index(row)).height();
    height += 2 * frameWidth();
    if (height != this->height()) setFixedHeight(height);
}

// The view calls this once its items are laid out, which is when visualRect of the card item is
// current again.
void CLISignInRowList::updateGeometries()
{
    QListView::updateGeometries();
    placeCard();
}

void CLISignInRowList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    measureCard();
    fitHeight();
    placeCard();
}

void CLISignInRowList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    placeCard();
}

void CLISignInRowList::keyPressEvent(QKeyEvent* event)
{
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    const QModelIndex current = currentIndex();
    // Headers, cards and open rows have an empty action, so on those the key falls through to
    // QListView.
    if (press && current.isValid() && !current.data(CLISignInRowModel::ActionRole).toString().isEmpty()) {
        const QRect rect = partRect(current, CLISignInRowDelegate::Part::action);
        Q_EMIT partTriggered(current, CLISignInRowDelegate::Part::action, QRect(viewport()->mapToGlobal(rect.topLeft()), rect.size()));
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

bool CLISignInRowList::eventFilter(QObject* watched, QEvent* event)
{
    // A LayoutRequest tells that the card's contents may need another height; the event still goes
    // on to the card.
    if (watched == m_card && event->type() == QEvent::LayoutRequest) measureCard();
    return QListView::eventFilter(watched, event);
}

void CLISignInRowList::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QListView::dataChanged(topLeft, bottomRight, roles);
    // Heights follow the texts and the card: lay the items out again.
    scheduleDelayedItemsLayout();
    fitHeight();
}

} // namespace tolvane
