/*
 * Decides what may be copied from and pasted into a terminal view, and offers the same actions
 * through a menu and through key presses. Both ways end in the same copy and paste functions,
 * which check the selection or the clipboard again and pass a message to the given callback on
 * failure. Pasted content reaches the program through the view's own clipboard method.
 */
#include "TolvaneKit/components/terminal/TerminalEditMenu.h"

#include "TolvaneKit/components/terminal/TerminalView.h"

#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>

namespace tolvane::TerminalEditMenu {

QString selectionHint()
{
    return QStringLiteral("Shift-drag selects \u00b7 Ctrl+Shift+C copy \u00b7 Ctrl+Shift+V paste");
}

QString trimTrailingBlanks(const QString& text)
{
    // The lookahead leaves the line end in place, with or without a carriage return, and blanks
    // between words do not match.
    static const QRegularExpression trailing(QStringLiteral("[ \\t]+(?=\\r?$)"),
                                             QRegularExpression::MultilineOption);
    QString out = text;
    out.replace(trailing, QString());
    return out;
}

bool hasAttachments(const QMimeData& data)
{
    if (data.hasImage()) return true;
    if (!data.hasUrls()) return false;
    // A web address is no attachment, so a copied link can still be pasted as text.
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) return true;
    return false;
}

QMenu* make(TerminalView* view, QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("Terminal"), parent);
    // The callback is looked up when a message comes, so one set after the menu was made is still
    // used.
    const Report report = [view](const QString& message) {
        if (view->onClipboardError) view->onClipboardError(message);
    };
    QAction* copyAction = menu->addAction(QStringLiteral("Copy"), view, [view, report] { copy(view, report); });
    copyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // Enabled states are taken once, while the menu is built, so a menu kept for later would show
    // old ones.
    copyAction->setEnabled(view->hasActiveSelection() && !view->selectedText().isEmpty());

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QAction* pasteAction = menu->addAction(QStringLiteral("Paste"), view, [view, report] { paste(view, report); });
    pasteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    pasteAction->setEnabled(data && (data->hasText() || hasAttachments(*data)));

    QAction* selectAllAction = menu->addAction(QStringLiteral("Select All"), view, [view] { view->selectAll(); });
    selectAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));

    QAction* clearAction =
        menu->addAction(QStringLiteral("Clear selection"), view, [view] { view->clearSelection(); });
    clearAction->setEnabled(view->hasActiveSelection());

    menu->addSeparator();
    QAction* info = menu->addAction(QString::fromUtf8(infoLine));
    info->setEnabled(false);
    return menu;
}

void copy(TerminalView* view, const Report& report)
{
    const QString selected = view->selectedText();
    if (selected.isEmpty()) {
        report(QString::fromUtf8(nothingSelectedMessage));
        return;
    }
    const QString text = trimTrailingBlanks(selected);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    // setText returns no result, so reading the clipboard back is how a refusal is noticed.
    if (clipboard->text() != text) report(QString::fromUtf8(copyRefusedMessage));
}

void paste(TerminalView* view, const Report& report)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Tested before the text because copied files often carry their paths as text too. This branch
    // does not move the focus.
    if (data && hasAttachments(*data)) {
        view->pasteFromClipboard();
        return;
    }
    if (!data || !data->hasText()) {
        report(QString::fromUtf8(pasteNoTextMessage));
        return;
    }
    view->pasteFromClipboard();
    view->setFocus(Qt::OtherFocusReason);
}

bool isEditKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // An exact match, so the same keys with Alt added are not edit keys.
    if (mods != (Qt::ControlModifier | Qt::ShiftModifier)) return false;
    return event->key() == Qt::Key_C || event->key() == Qt::Key_V || event->key() == Qt::Key_A;
}

bool handleKeyEquivalent(QKeyEvent* event, TerminalView* view, const Report& report)
{
    if (!isEditKey(event)) return false;
    switch (event->key()) {
    case Qt::Key_C:
        // Returning false leaves the key to the caller, while a failed paste below still counts as
        // handled because it was reported.
        if (view->selectedText().isEmpty()) return false;
        copy(view, report);
        return true;
    case Qt::Key_V:
        paste(view, report);
        return true;
    case Qt::Key_A:
        view->selectAll();
        return true;
    default:
        return false;
    }
}

} // namespace tolvane::TerminalEditMenu
