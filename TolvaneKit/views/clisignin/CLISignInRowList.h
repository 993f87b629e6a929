#pragma once
// The list of the "CLIs" page: a list view over `CLISignInRowModel` painted by
// `CLISignInRowDelegate`, with the open row's card widget placed over the card
// item (the card is measured for the list's width and the item follows its
// height). Scrolling, or, when embedded in a page that scrolls, as tall as
// its items. A click on a pill or the menu, or Return / Space on a row with
// an action, is reported with `partTriggered`. Main thread.

#include "TolvaneKit/views/clisignin/CLISignInRowDelegate.h"

#include <QtCore/QPointer>
#include <QtWidgets/QListView>

namespace tolvane {

class CLISignInRowModel;

class CLISignInRowList : public QListView {
    Q_OBJECT
public:
    CLISignInRowList(CLISignInRowModel* model, CLISignInRowDelegate* delegate, bool scrolls, QWidget* parent = nullptr);

    CLISignInRowModel* rowModel() const { return m_model; }
    CLISignInRowDelegate* rowDelegate() const { return m_delegate; }
    bool scrolls() const { return m_scrolls; }

    /// Places `card` over the card item (the list's viewport becomes its
    /// parent; the caller still decides when it goes). Null: no card.
    void setCard(QWidget* card);
    QWidget* card() const { return m_card; }
    /// Where `part` of the item at `index` is, in the viewport's coordinates.
    QRect partRect(const QModelIndex& index, CLISignInRowDelegate::Part part) const;

Q_SIGNALS:
    /// `where` is the part's rectangle in global coordinates.
    void partTriggered(const QModelIndex& index, CLISignInRowDelegate::Part part, const QRect& where);

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = QList<int>()) override;

private:
    void measureCard();
    void placeCard();
    void fitHeight();

    CLISignInRowModel* m_model;
    CLISignInRowDelegate* m_delegate;
    bool m_scrolls;
    QPointer<QWidget> m_card;
};

} // namespace tolvane
