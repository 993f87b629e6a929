#pragma once
// The context-menu entries for the links of one message, and the clipboard
// writer of one link. Main thread.

#include "TolvaneKit/models/chat/ChatMessageLinks.h"

#include <functional>

class QMenu;
class QClipboard;

namespace tolvane {

namespace ChatMessageLinkMenuItems {

using Action = std::function<void(const ChatMessageLink&)>;

/// No links: nothing. One link: "Copy link", and "Open link" when the link
/// has a URL. Several: a "Copy link" submenu with one item per link, titled
/// with its label; no open item.
void addTo(QMenu* menu, const QList<ChatMessageLink>& links, const Action& copy, const Action& open);

} // namespace ChatMessageLinkMenuItems

namespace ChatLinkClipboard {

/// Replaces the clipboard's contents with the link's copy text and, when the
/// link has a URL, the URL too. False when there is no clipboard.
bool copy(const ChatMessageLink& link, QClipboard* clipboard = nullptr);

} // namespace ChatLinkClipboard

} // namespace tolvane
