#pragma once
// The links of one message text, for its context menu: markdown links and
// bare web addresses, each with the text to copy, a short menu label and,
// when it may be opened, its URL. Addresses that carry credentials (a user
// name, a password or a token-like query item) are never copied or opened as
// addresses: they shrink to their visible text or are dropped. Results are
// cached per text. Any thread.

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

struct ChatMessageLink {
    /// What copying puts on the clipboard.
    QString copyText;
    /// Menu title, at most 40 characters.
    QString label;
    /// Present only when the link may be opened.
    std::optional<QUrl> url;

    const QString& id() const { return copyText; }
    bool operator==(const ChatMessageLink&) const = default;
};

namespace ChatMessageLinks {

inline constexpr qsizetype labelLimit = 40;
/// The cache is emptied whole when it holds this many texts…
inline constexpr qsizetype cacheCountLimit = 2048;
/// …or when storing one more would pass this many bytes of texts and links.
inline constexpr qsizetype cacheByteBudget = 8 * 1024 * 1024;

/// Query item names (lower case) that mark an address as holding a credential.
const QSet<QString>& tokenQueryNames();

/// In text order, without two links of one `copyText`.
QList<ChatMessageLink> collect(const QString& text);
/// None when the link is to be dropped.
std::optional<ChatMessageLink> make(const QUrl& url, const QString& text);
QString label(const QString& text, const std::optional<QUrl>& url);
bool holdsToken(const QUrl& url);

/// Entries held by the cache (tests).
qsizetype cacheCount();
void clearCache();

} // namespace ChatMessageLinks

} // namespace tolvane
