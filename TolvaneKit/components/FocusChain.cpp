/*
 * Moves the keyboard focus along an order of widgets that the caller passes in. inChainOrder
 * collects the candidates that takesTab accepts, byPosition can sort them by place, and step moves
 * within the result or searches the window's chain beyond its ends. Nothing is stored between
 * calls.
 */
#include "TolvaneKit/components/FocusChain.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace tolvane::FocusChain {

bool takesTab(const QWidget* widget)
{
    return widget && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible();
}

QList<QWidget*> inChainOrder(const QWidget* root)
{
    QList<QWidget*> out;
    if (!root) return out;
    // The chain is a ring, so the walk starts after root and ends on reaching root again.
    for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain())
        if (root->isAncestorOf(w) && takesTab(w)) out.append(w);
    return out;
}

QList<QWidget*> byPosition(QList<QWidget*> widgets, const QWidget* frame)
{
    // Widgets at the same point keep their incoming order; frame only supplies the window whose
    // coordinates are compared.
    std::stable_sort(widgets.begin(), widgets.end(), [frame](const QWidget* a, const QWidget* b) {
        const QPoint pa = a->mapTo(frame->window(), QPoint(0, 0));
        const QPoint pb = b->mapTo(frame->window(), QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return widgets;
}

bool step(QWidget* root, const QList<QWidget*>& order, bool next)
{
    QWidget* current = QApplication::focusWidget();
    const qsizetype at = order.indexOf(current);
    if (!root || at < 0) return false;
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    const qsizetype to = at + (next ? 1 : -1);
    if (to >= 0 && to < order.size()) {
        order.at(to)->setFocus(reason);
        return true;
    }
    // Past an end (index 2 of three gives 3 going forward), the search starts from the focused
    // widget and skips root and its contents.
    QWidget* w = current;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    } while (w && w != current && (root->isAncestorOf(w) || w == root || !takesTab(w)));
    // Back at the start means that nothing outside root takes Tab, so the focus stays.
    if (!w || w == current) return false;
    w->setFocus(reason);
    return true;
}

} // namespace tolvane::FocusChain
