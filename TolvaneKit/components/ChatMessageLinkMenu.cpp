/*
 * Adds link entries to a message's context menu and writes a link to the clipboard. The two halves
 * are not wired together: the menu only calls the copy and open callbacks it was given, and the
 * caller decides what these do. The number of links picks the layout, with direct entries for one
 * link and a submenu for more.
 */
#include "TolvaneKit/components/ChatMessageLinkMenu.h"


#include "TolvaneKit/components/SymbolIcon.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>

namespace tolvane {

namespace ChatMessageLinkMenuItems {

namespace {

// The symbol as a menu icon, when the kit's set holds it.
QIcon symbol(const QMenu* menu, const char* name)
{
    const QString symbolName = QString::fromLatin1(name);
    // An unknown symbol yields an empty icon, so the entry still appears with its text alone.
    if (!SymbolIcon::hasSymbol(symbolName)) return QIcon();
    // The colour is baked into the image, taken from the menu's palette at the time the entry is
    // built.
    return QIcon(QPixmap::fromImage(SymbolIcon::symbolImage(symbolName, 32, menu->palette().color(QPalette::Text))));
}

} // namespace

void addTo(QMenu* menu, const QList<ChatMessageLink>& links, const Action& copy, const Action& open)
{
    if (!menu || links.isEmpty()) return;
    if (links.size() == 1) {
        const ChatMessageLink link = links.first();
        QAction* copyAction = menu->addAction(symbol(menu, "link"), QStringLiteral("Copy link"));
        copyAction->setObjectName(QStringLiteral("message-link-copy"));
        // The callback and the link are captured by value because the references passed in may be
        // gone by the time the entry is chosen. The menu as context object ends the connection
        // when it is destroyed.
        QObject::connect(copyAction, &QAction::triggered, menu, [copy, link] {
            if (copy) copy(link);
        });
        if (link.url) {
            QAction* openAction =
                menu->addAction(symbol(menu, "arrow.up.forward.square"), QStringLiteral("Open link"));
            openAction->setObjectName(QStringLiteral("message-link-open"));
            QObject::connect(openAction, &QAction::triggered, menu, [open, link] {
                if (open) open(link);
            });
        }
        return;
    }
    QMenu* submenu = menu->addMenu(symbol(menu, "link"), QStringLiteral("Copy link"));
    submenu->setObjectName(QStringLiteral("message-link-copy-menu"));
    for (const ChatMessageLink& link : links) {
        QAction* item = submenu->addAction(link.label);
        QObject::connect(item, &QAction::triggered, submenu, [copy, link] {
            // An empty callback is allowed; choosing the item then does nothing.
            if (copy) copy(link);
        });
    }
}

} // namespace ChatMessageLinkMenuItems

namespace ChatLinkClipboard {

bool copy(const ChatMessageLink& link, QClipboard* clipboard)
{
    if (!clipboard) clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    // Created only after the clipboard is known to exist, because setMimeData takes ownership of
    // it and an earlier return would leave it without an owner.
    auto* data = new QMimeData;
    data->setText(link.copyText);
    // The URL is offered beside the text, so the program that receives the paste can use either
    // form.
    if (link.url) data->setUrls({*link.url});
    clipboard->setMimeData(data);
    return true;
}

} // namespace ChatLinkClipboard

} // namespace tolvane
